#pragma once

#include "platform/fb/FbError.h"

#include <QString>

#include <functional>

class QWidget;

// The text of an error box for a database refusal: a French sentence saying what went wrong,
// then the database's own text. The layer's own errors are French already and shown as they are.
QString databaseErrorMessage(const fb::FbError& error);
// The French sentence alone.
QString databaseErrorSentence(const fb::FbError& error);
// The database's own text, for a box's details; empty for the layer's own (French) errors.
QString databaseErrorDetails(const fb::FbError& error);
// An error box with the French sentence, and the database's own text in its details. An error
// that means the connection is gone goes to the connection-lost handler instead, when there is
// one (it tells the user and offers to reconnect or quit).
void showDatabaseError(QWidget* parent, const fb::FbError& error);
// Whether the error means the connection is gone (lost, cut, or a server that no longer answers).
bool isConnectionLost(const fb::FbError& error);
// Called with the box's parent when an error shown means the connection is gone (the main
// window shows the lost state and offers to reconnect or quit).
void setConnectionLostHandler(std::function<void(QWidget*, const fb::FbError&)> handler);
