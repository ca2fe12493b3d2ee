#pragma once

// The outbox's window, the documents' "Envoyer par e-mail" and the sending behind the windows.
void registerMessagesWindows();
