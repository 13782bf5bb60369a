// A conversion's rows cut into bands of whole rows that the processor's cores convert at once,
// through the OS's own threads: dispatch_apply_f on the user-interactive global queue, one
// iteration per band, the calling thread taking part. A band only reads and writes pixel memory;
// whatever else the conversion does happens on the calling thread before and after.
#pragma once

#include <dispatch/dispatch.h>

#include <cstddef>

// Rows first to end - 1.
struct RowBand {
  size_t first, end;
};

// Band `index` of `bands` over `rows` rows: consecutive, together every row once, their sizes
// differing by one row at most.
constexpr RowBand BandOf(size_t rows, size_t bands, size_t index) {
  return RowBand{index * rows / bands, (index + 1) * rows / bands};
}

// A conversion that reads and writes fewer bytes than this stays on the calling thread: waking
// the other threads would cost more than they save.
constexpr size_t kBandedConversionBytes = size_t{2} << 20;
// Above it, each band reads and writes about this much: enough to cost far more than the
// handing out of an iteration, and bands enough for every core to finish at about the same time
// when other programs take some of them.
constexpr size_t kBandBytes = size_t{512} << 10;

// The bands of a conversion of `rows` rows that reads and writes `touchedBytes`: 1 below
// kBandedConversionBytes, otherwise about one per kBandBytes, never more than the rows.
size_t ConversionBands(size_t rows, size_t touchedBytes);

// Runs convert(band) for each of `bands` bands over `rows` rows, and returns when all have run:
// on the calling thread alone for one band, otherwise over the cores.
template <class Convert>
void RunBands(size_t rows, size_t bands, const Convert& convert) {
  if (bands > rows) bands = rows;
  if (bands <= 1) {
    if (rows) convert(RowBand{0, rows});
    return;
  }
  struct Job {
    size_t rows, bands;
    const Convert* convert;
  } job{rows, bands, &convert};
  dispatch_apply_f(bands, dispatch_get_global_queue(QOS_CLASS_USER_INTERACTIVE, 0), &job, [](void* context, size_t i) {
    const Job& j = *static_cast<const Job*>(context);
    (*j.convert)(BandOf(j.rows, j.bands, i));
  });
}
