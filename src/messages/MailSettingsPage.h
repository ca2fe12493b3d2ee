#pragma once

#include <QWidget>

class AppContext;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The "Messagerie" tab of the settings: this workstation's server, security, account, sender,
// signature and the documents' templates; "Envoyer un essai" sends a message to the sender's
// own address at once and says what came of it. The password is never shown: the box stays
// empty, and left empty keeps the one stored.
class MailSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit MailSettingsPage(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit *EdSmtpServeur, *EdSmtpCompte, *EdSmtpMotDePasse, *EdExpediteurNom, *EdExpediteurAdresse, *EdModeleSujet;
    QSpinBox* SpSmtpPort;
    QComboBox* CmbSecurite;
    QPlainTextEdit *MemSignature, *MemModeleTexte;
    QPushButton* BtnEssai;

    // Why what is typed cannot be kept (French), or empty.
    QString problem() const;
    // Written to the settings; empty, or why not.
    QString save();
    void trialClick();

private:
    struct Typed;
    Typed typed() const;
    AppContext& m_ctx;
};
