#pragma once

#include "Pages.h"

#include <QDialog>
#include <functional>

class IniFile;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QStatusBar;

// Sends the PDF of the pages laid out (by e-mail): given by the window that prints a document.
using PdfMailer = std::function<void(QWidget* parent, const QByteArray& pdf)>;

// Shows the pages of a report as they are produced; pages, zooms, prints and saves to PDF.
class FrmPreview : public QDialog {
    Q_OBJECT
public:
    FrmPreview(report::PageGenerator& generator, IniFile& settings, QWidget* parent = nullptr);

    QWidget* ToolBar;
    QToolButton *sbFirstPage, *sbPreviousPage, *sbNextPage, *sbLastPage, *Print, *Pdf, *Mail, *btnClose;
    QSpinBox* sePage;
    QComboBox* cmbZoom;
    QScrollArea* QRPreview;
    QLabel* pageView;
    QStatusBar* stBar;

    int zoom() const { return m_zoom; }
    int currentPage() const; // 1-based
    QString statusText(int panel) const;
    const report::PageGenerator& generator() const { return m_generator; }

    void PrintClick();
    void PdfClick();
    // "Envoyer par e-mail" shown, sending through `mailer`.
    void setMailer(PdfMailer mailer);
    void MailClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void pageAvailable(int n);
    void showPage(int n);
    void cmbZoomChange();

    report::PageGenerator& m_generator;
    IniFile& m_settings;
    QLabel* m_panels[2];
    int m_zoom = 100;
    bool m_cursorBusy = false;
    PdfMailer m_mailer;
};

// Lays the report out and shows it in the preview window; returns when the window is closed.
// `mailer`: the document may be sent by e-mail from the preview.
void previewReport(report::Report& report, IniFile& settings, QWidget* parent, PdfMailer mailer = {});
