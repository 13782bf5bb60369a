/*
 * Turns bytes touched into a band count, capped by rows.
 */
#include "picture/RowBands.h"

size_t ConversionBands(size_t rows, size_t touchedBytes) {
  if (touchedBytes < kBandedConversionBytes || rows < 2) return 1;
  // Rounds up: 2 MiB plus one byte gives 5.
  const size_t bands = (touchedBytes + kBandBytes - 1) / kBandBytes;
  return bands < rows ? bands : rows;
}
