#pragma once
// One log record as a JSON object, for reading by other programs.
#include "LogBlock.h"

#include <QString>

// Keys in this order: index, period, block_start, block_end, max_temp,
// max_temp_time, min_temp, min_temp_time, temperatures, setpoints,
// sample_times. Numbers in the shortest form that reads back to the same
// double; NaN and infinities as null.
QString BlockJson(int index, const TLogBlock& block);
