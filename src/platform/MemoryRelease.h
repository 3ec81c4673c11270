#pragma once

// The allocator keeps memory that the program freed for its next requests.
// After one large job (a whole document parsed and rendered, a long page
// built and handed to the web view) most of that is never asked for again,
// yet stays resident, spread in holes over the allocator's per-thread arenas.
namespace MemoryRelease {

// Hands the free memory of every arena back to the system; a no-op where the
// C library offers no way to. Takes milliseconds (a few hundred after a whole
// megabyte document, while other threads allocate), so never on the GUI
// thread and never per key.
void releaseFreeMemory();

// releaseFreeMemory() on a worker thread. An ask made while one is waiting to
// run is folded into it.
void releaseFreeMemorySoon();

} // namespace MemoryRelease
