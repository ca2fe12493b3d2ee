#pragma once

#include "Pages.h"

#include <QDialog>

class IniFile;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QStatusBar;

// Shows the pages of a report as they are produced; pages, zooms, prints and saves to PDF.
class FrmPreview : public QDialog {
    Q_OBJECT
public:
    FrmPreview(report::PageGenerator& generator, IniFile& settings, QWidget* parent = nullptr);

    QWidget* ToolBar;
    QToolButton *sbFirstPage, *sbPreviousPage, *sbNextPage, *sbLastPage, *Print, *Pdf, *btnClose;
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
};

// Lays the report out and shows it in the preview window; returns when the window is closed.
void previewReport(report::Report& report, IniFile& settings, QWidget* parent);
