#pragma once

#include <functional>

// A seam for tests: called by AppContext::CommitChanges just before it sends the commit (a test
// freezes the server there, so that the commit waits in the server's socket). Empty: nothing.
namespace commitseam {
void setBeforeCommit(std::function<void()> hook);
}
