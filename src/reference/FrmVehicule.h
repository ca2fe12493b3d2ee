#pragma once

#include "ListWindow.h"
#include "Vehicles.h"

#include <QHash>
#include <QImage>
#include <functional>

class QMenu;
class QPushButton;
class QRadioButton;

// The fleet: state colours from the open contracts, the photo and plate of the current vehicle,
// the insurance, inspection, oil-change and chain alerts, hidden vehicles, and the picker of the
// contract dialog ("AjoutLocation").
class FrmVehicule : public ListWindow {
    Q_OBJECT
public:
    explicit FrmVehicule(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton *BtnTous, *BtnAssurance, *BtnControle, *BtnVidange, *BtnChaine;
    QLabel *Image1, *LabelMat;
    QToolButton* BtnZoom;
    QRadioButton *RTous, *RVisible, *RCacher;

    void showAlert(vehicles::Alert alert);
    // Opens on the list of this alert instead of every vehicle.
    void startOn(vehicles::Alert alert) { m_startAlert = alert; }
    void BtnZoomClick();

    // Documents other parts of the program print from the vehicle list ("Imprimer" menu).
    using PrintAction = std::function<void(FrmVehicule& list, AppContext& ctx)>;
    static void addPrintEntry(const QString& name, const QString& text, PrintAction action);
    QMenu* PopupMenu1 = nullptr;
    const QImage& photo() const { return m_photo; }

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
    bool pick(const QString& mode) override;
    std::optional<QColor> stateColour(int row) const override;
    bool rowPasses(const fb::ResultSet& rows, int row) const override;
    void currentChanged() override;
    QString deleteName() const override;
    void showEvent(QShowEvent* event) override;

private:
    void readThresholds();
    void countAlerts();
    fb::Params alertParams(vehicles::Alert alert) const;
    QDate openContractReturn(qint64 vehicle) const;

    vehicles::Thresholds m_limits;
    QHash<qint64, QDate> m_openContracts; // vehicle -> return date of its open contract
    QImage m_photo;
    bool m_started = false;
    vehicles::Alert m_startAlert = vehicles::Alert::All;
};
