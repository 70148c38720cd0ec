#include "reference/series_order.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom/attribute_readers.h"
#include "geometry/image_plane.h"
#include "reference/image_plane_reading.h"

namespace slicegraft {

namespace {

// Compares every position p with every later position j and exchanges the two
// when compare(p, j) > 0. Not stable: its exact exchange order decides where
// equal and incomparable items end.
template <typename Compare, typename Exchange> void exchangeSort(std::int32_t n, Compare compare, Exchange exchange)
{
    for (std::int32_t p = 0; p + 1 < n; ++p)
        for (std::int32_t j = p + 1; j < n; ++j)
            if (compare(p, j) > 0)
                exchange(p, j);
}

// What the ordering reads of one file, once.
struct OrderKey {
    SliceLocationKey location;
    double distance = 0.0;  // the position along the normal
    bool placed = false;    // distance was read
};

// The files' order as indices into the series in acceptance order.
class Ordering {
public:
    Ordering(const OrderKey* keys, std::int32_t* order, std::int32_t n) : keys_(keys), order_(order), n_(n)
    {
        for (std::int32_t i = 0; i < n_; ++i)
            order_[i] = i;
    }

    void bySliceLocation()
    {
        exchangeSort(
            n_,
            [&](std::int32_t p, std::int32_t j) {
                return compareSliceLocationKeys(keys_[order_[p]].location, keys_[order_[j]].location);
            },
            [&](std::int32_t p, std::int32_t j) { std::swap(order_[p], order_[j]); });
    }

    void byPositionAlongNormal()
    {
        for (std::int32_t i = 0; i < n_; ++i)
            order_[i] = i;
        std::stable_sort(order_, order_ + n_,
                         [&](std::int32_t a, std::int32_t b) { return keys_[a].distance < keys_[b].distance; });
    }

    // Whether the positions along the normal never turn back in this order.
    bool runsMonotonically() const
    {
        bool rises = true;
        bool falls = true;
        for (std::int32_t i = 0; i + 1 < n_; ++i) {
            const double here = keys_[order_[i]].distance;
            const double next = keys_[order_[i + 1]].distance;
            rises = rises && here <= next;
            falls = falls && here >= next;
        }
        return rises || falls;
    }

private:
    const OrderKey* keys_;
    std::int32_t* order_;
    std::int32_t n_;
};

}  // namespace

void orderReferenceSeries(ReferenceSeries& series)
{
    const std::int32_t n = series.count();
    if (n <= 1)
        return;

    std::unique_ptr<OrderKey[]> keys(new (std::nothrow) OrderKey[n]);
    std::unique_ptr<std::int32_t[]> order(new (std::nothrow) std::int32_t[n]);
    std::unique_ptr<ReferenceFile[]> ordered(new (std::nothrow) ReferenceFile[n]);
    if (!keys || !order || !ordered) {
        sortBySliceLocation(series);
        return;
    }

    Vector3 normal;
    const bool oriented =
        series.file(0) != nullptr && sliceNormalOf(readImagePlane(series.file(0)->getDataset()), normal);
    bool allLocated = true;
    bool allPlaced = oriented;
    for (std::int32_t i = 0; i < n; ++i) {
        OrderKey& key = keys[i];
        key.location = readSliceLocationKey(series.file(i));
        allLocated = allLocated && key.location.readable;
        if (oriented && series.file(i) != nullptr)
            key.placed = positionAlong(readImagePlane(series.file(i)->getDataset()), normal, key.distance);
        allPlaced = allPlaced && key.placed;
    }

    Ordering ordering(keys.get(), order.get(), n);
    if (allLocated) {
        ordering.bySliceLocation();
        if (allPlaced && !ordering.runsMonotonically())
            ordering.byPositionAlongNormal();
    } else if (allPlaced) {
        ordering.byPositionAlongNormal();
    } else {
        ordering.bySliceLocation();
    }

    for (std::int32_t i = 0; i < n; ++i)
        ordered[i] = std::move(series[order[i]]);
    for (std::int32_t i = 0; i < n; ++i)
        series[i] = std::move(ordered[i]);
}

void sortBySliceLocation(ReferenceSeries& series)
{
    const std::int32_t n = series.count();
    if (n <= 1)
        return;

    // Each Slice Location is read once; the keys move with their files, so the
    // exchanges are exactly those that comparing the files themselves would
    // make, and ties and unreadable locations end where they always have.
    std::unique_ptr<SliceLocationKey[]> keys(new (std::nothrow) SliceLocationKey[n]);
    if (!keys) {
        exchangeSort(
            n, [&](std::int32_t p, std::int32_t j) { return compareSliceLocation(series.file(p), series.file(j)); },
            [&](std::int32_t p, std::int32_t j) { std::swap(series[p], series[j]); });
        return;
    }
    for (std::int32_t i = 0; i < n; ++i)
        keys[i] = readSliceLocationKey(series.file(i));
    exchangeSort(
        n, [&](std::int32_t p, std::int32_t j) { return compareSliceLocationKeys(keys[p], keys[j]); },
        [&](std::int32_t p, std::int32_t j) {
            std::swap(series[p], series[j]);
            std::swap(keys[p], keys[j]);
        });
}

}  // namespace slicegraft
