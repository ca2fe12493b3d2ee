/*
 * Builds the column part of SQL statements from one fixed table of names. lists() holds the names,
 * of() joins those of one table, ofAllBut() takes the text made by of() apart again to drop some,
 * and tables() gives the keys. The separator, a comma and a space, is shared by of() and
 * ofAllBut() and has to stay the same in both.
 */
#include "Columns.h"

#include <QHash>

#include <stdexcept>

namespace columns {

namespace {

const QHash<QString, QStringList>& lists()
{
    // Built once, at the first call, and only read afterwards. The keys are matched exactly, so a
    // table name in lower case is not found.
    static const QHash<QString, QStringList> all{
        {QStringLiteral("HOME"),
         {"NOM",         "VILLE",        "ADRESSE",     "CORDONNEES",    "LOGO",        "RC",       "NIF",
          "ART",         "NIS",          "AGREMENT",    "STATUT",        "GERANT",      "FONCTION", "ANNEE",
          "KM_AUTORISE", "ALERT_ASS",    "ALERT_TECH",  "ALERT_VIDANGE", "PRIX_KMP",    "AGE_MIN",  "ALERT_CHAINE",
          "NOM_PHOTO",   "PRIX_ESSENCE", "PRIX_DIESEL", "FRAIS_MARQUE",  "GRACE_RETARD"}},
        {QStringLiteral("USERS"),
         {"ID_USER", "IDENTIFIANT", "STATUT", "NOM_USER", "PRENOM_USER", "PW", "ETAT", "FONCTION", "ECHECS",
          "DERNIER_ECHEC"}},
        {QStringLiteral("CLIENT"),
         {"ID_CLIENT",     "NOM_CLIENT",    "ADRESSE_CLIENT", "TEL_CLIENT",  "FAX_CLIENT", "MOB_CLIENT",
          "DATENAIS",      "LIEUNAIS",      "NPIECE",         "PIECE",       "DATEP",      "DAIRA",
          "DATE_C_CLIENT", "DATE_M_CLIENT", "ID_USER",        "STATUT",      "SITE",       "EMAIL",
          "COMMUNE",       "WILAYA_CL",     "ID_WILAYA",      "RC",          "NIF",        "ART",
          "NIS",           "SIGNALE",       "SIGNALE_MOTIF",  "SIGNALE_PAR", "SIGNALE_LE", "SANS_RAPPEL",
          "LANGUE_DOC",    "NOM_AR",        "ADRESSE_AR"}},
        {QStringLiteral("RECU"),
         {"ID_RECU", "NO_RECU", "LE", "ID_LOCATION", "GENRE", "MODE", "MONTANT", "TIMBRE", "BANQUE", "PIECE", "ANNULE",
          "MOTIF", "ID_USER", "POSTE", "ID_REPORT"}},
        {QStringLiteral("CHAUFFEUR"),
         {"ID_CHAUFFEUR", "ID_CLIENT", "NOM", "DATE_NAIS", "LIEU_NAIS", "PERMIS", "DATE_PERMIS", "LIEU_PERMIS"}},
        {QStringLiteral("TIERS"),
         {"ID_TIERS", "NOM_T", "STATUT_T", "ADRESSE", "MOBILE", "EMAIL", "DATE_M", "DATE_C", "ID_USER"}},
        {QStringLiteral("FAMILLEDEPENSE"), {"ID_FAMILLEDEPENSE", "DESIGN"}},
        {QStringLiteral("WILAYA"), {"ID_WILAYA", "WILAYA"}},
        {QStringLiteral("RESERVATION"),
         {"ID_RESERVATION", "NO_RESERVATION", "ID_CLIENT", "ID_VEHICULE", "DATE_RESERVATION", "DATE_DEPART",
          "HEURE_DEPART", "DATE_RETOUR", "HEURE_RETOUR", "NBRE_JOUR", "TARIF", "AVANCE", "DATE_C", "DATE_M",
          "ID_USER"}},
        {QStringLiteral("LOCATION"),
         {"ID_LOCATION",  "NO_LOCATION", "DATE_LOCATION",   "ID_CLIENT",        "ID_VEHICULE", "DATE_DEPART",
          "HEURE_DEPART", "DATE_RETOUR", "HEURE_RETOUR",    "CAUTION",          "NBRE_JOUR",   "TARIF",
          "MONTANT_HT",   "DATE_C",      "DATE_M",          "ID_USER",          "KM_DEPART",   "KM_ARRIVEE",
          "KM_AUTORISE",  "TVA",         "MONTANT_TVA",     "MONTANT_TTC",      "TIMBRE",      "MODE",
          "BANQUE",       "CHEQUE",      "SUPPLIMENT",      "TOTAL_KMAUTORISE", "KM_PLUS",     "PRIXKM_PLUS",
          "RESTITUER",    "REGLER",      "CAUTION_RETENUE", "CAUTION_MOTIF"}},
    };
    return all;
}

} // namespace

QString of(const QString& table, const QString& alias)
{
    const auto it = lists().find(table);
    // A misspelt table stops here, before any statement with an empty column list can reach the
    // database.
    if (it == lists().end()) throw std::invalid_argument("no column list for table " + table.toStdString());
    if (alias.isEmpty()) return it->join(QStringLiteral(", "));
    // The separator carries the prefix to every name but the first, which gets it in front: WILAYA
    // with the alias "A" gives "A.ID_WILAYA, A.WILAYA".
    const QString prefix = alias + QLatin1Char('.');
    return prefix + it->join(QStringLiteral(", ") + prefix);
}

QString ofAllBut(const QString& table, const QStringList& leaving)
{
    QStringList kept = of(table).split(QStringLiteral(", "));
    // Whole names are compared, case included, and a name the table does not have is passed over.
    // Leaving ID_WILAYA out of WILAYA gives "WILAYA"; leaving every column out gives an empty
    // text.
    for (const QString& c : leaving)
        kept.removeAll(c);
    return kept.join(QStringLiteral(", "));
}

QStringList tables()
{
    QStringList out = lists().keys();
    // A QHash gives its keys in no fixed order; sorting makes the result the same at each run.
    out.sort();
    return out;
}

} // namespace columns
