#pragma once
// How many clients of the metrics endpoint may hold a descriptor at once.
//
// The program opens its log and its event journal anew for every write, and
// its serial port again after a loss: a descriptor table filled by clients
// would make those opens fail, and minutes would be lost for the sake of a
// scrape. So the clients get what the descriptor limit in force leaves over
// once the descriptors open now and a reserve for the program's own later
// opens are counted, and never more than the endpoint needs. The limit is not
// raised: a service manager sets it on purpose, and a bound well below it is
// what keeps the reserve whatever clients do.
//
// A service gets 1,024 descriptors by default: the bound is then the most
// wanted; under a limit of 64 it is what is left after the reserve.
inline constexpr int kDescriptorReserve = 16;

// At most `wanted`, at least 1.
int ConnectionBudget(int wanted);

// The descriptors this process has open now.
int OpenDescriptorCount();
