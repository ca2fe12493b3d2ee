#pragma once

#include "platform/fb/FbError.h"

#include <QString>

class QWidget;

// The text of an error box for a database refusal: a French sentence saying what went wrong,
// then the database's own text. The layer's own errors are French already and shown as they are.
QString databaseErrorMessage(const fb::FbError& error);
// The French sentence alone.
QString databaseErrorSentence(const fb::FbError& error);
// An error box with the French sentence, and the database's own text in its details.
void showDatabaseError(QWidget* parent, const fb::FbError& error);
