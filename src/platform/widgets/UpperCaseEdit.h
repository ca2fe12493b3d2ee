#pragma once

class QLineEdit;

// Makes whatever the user puts into the edit (typed, pasted, composed) upper-case, accented
// letters included.
void upperCaseTyping(QLineEdit* edit);
