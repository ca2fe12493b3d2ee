#pragma once

class QLineEdit;

// Makes typing into the edit upper-case every letter, accented ones included.
void upperCaseTyping(QLineEdit* edit);
