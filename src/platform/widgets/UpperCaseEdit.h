#pragma once

class QLineEdit;

// Makes typing into the edit upper-case ASCII letters (accented letters pass unchanged).
void upperCaseTyping(QLineEdit* edit);
