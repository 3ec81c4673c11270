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

// From now on, allocations of any size come from the allocator's heap, and
// what is freed stays there for the next ones until releaseFreeMemory() hands
// it back. By default the C library maps each allocation of tens of megabytes
// afresh and unmaps it when freed, so that every new one is filled in by the
// system page by page: laying out a line of megabytes allocates and clears
// about a hundred megabytes for each key typed, and those faults cost more
// than the layout itself. Called once such work begins; a no-op where the C
// library offers no such choice. Safe from any thread, any number of times.
void keepLargeAllocationsInHeap();

} // namespace MemoryRelease
