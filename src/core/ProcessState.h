#pragma once
// Puts every process-wide holder and held setting back to its start-of-run value (the store is
// untouched). Tests call it between cases.

namespace orvanta {
void resetProcessState();
}
