#pragma once

#include "Condition.h"

#include <QDialog>
#include <QWidget>

class AppContext;
class NumEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The drawing of the car where a click places a mark.
class CarSketch : public QWidget {
    Q_OBJECT
public:
    explicit CarSketch(QWidget* parent = nullptr);
    void show(const std::vector<condition::Mark>& earlier, const std::vector<condition::Mark>& marks, bool highlight);
    // Where a point of the widget lies on the drawing (x, y from 0 to 1); none outside it.
    std::optional<QPointF> toDrawing(const QPoint& at) const;
    QPoint fromDrawing(const QPointF& at) const;
    QSize sizeHint() const override { return {230, 460}; }
    // From the keyboard: the arrows move a cursor over the drawing (with Maj, by small steps),
    // Entrée places a mark there, Ctrl+Entrée moves the chosen mark there. Its place is said in
    // words ("avant gauche") for a screen reader.
    QPointF cursor() const { return m_cursor; }
    void setCursorAt(const QPointF& at);
    static QString zoneOf(const QPointF& at);

signals:
    void placed(QPointF at);
    void moveAsked(QPointF at);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::vector<condition::Mark> m_earlier, m_marks;
    bool m_highlight = false;
    QPointF m_cursor{0.5, 0.5};
};

// The car's condition sheet of a contract, at departure or at return: the fuel, the marks placed
// on the drawing with their kind and note, a remark and photos. At return the departure marks
// show in grey, the fuel difference is given, and the part of the deposit kept is entered with
// its reason.
class FrmEtatVehicule : public QDialog {
    Q_OBJECT
public:
    FrmEtatVehicule(AppContext& ctx, qint64 contract, condition::Moment moment, QWidget* parent = nullptr);

    QLabel *LContrat, *LAide, *LDepart, *LCaution, *LRestituee;
    CarSketch* Croquis;
    QComboBox *CbGenre, *CbCarburant;
    QLineEdit *EdNoteMarque, *EdObservation, *EdMotifRetenue;
    QTreeWidget* LstMarques;
    QPushButton *BtnSupprimerMarque, *BtnAjouterPhoto, *BtnRetirerPhoto, *BtnImprimer, *BtnSave, *BtnCancel;
    QListWidget* LstPhotos;
    NumEdit* PbRetenue;

    bool loaded() const { return m_loaded; }
    const condition::Sheet& sheet() const { return m_sheet; }
    // Places a mark of the chosen kind with the note typed, as a click on the drawing does.
    void placeMark(const QPointF& at);
    void addPhotoFile(const QString& path);
    // Checks and writes the sheet (and at return the deposit kept); false with a message when refused.
    bool save();
    void BtnSaveClick();
    void BtnImprimerClick();

private:
    void fuelChosen(); // the sheet's fuel, and at return its difference with the departure's
    void showMarks();
    void showPhotos();
    void updateKept();

    AppContext& m_ctx;
    qint64 m_contract;
    condition::Moment m_moment;
    condition::Sheet m_sheet, m_departure;
    Money m_deposit;
    bool m_loaded = false;
};

// Opens the sheet of a contract at that moment (nothing when the contract could not be read).
void openConditionSheet(AppContext& ctx, QWidget* parent, qint64 contract, condition::Moment moment);
