/*
 * Sizes both channel bit vectors equally and scans them word by word, looking for a shared channel
 * with another set or for any set bit.
 */
#include "model/system/SyncBitSet.h"

#include <algorithm>

SyncBitSet::SyncBitSet(int channels)
    : receive_((size_t(std::max(channels, 0)) + 31) / 32, 0), send_(receive_.size(), 0)
{
}

bool SyncBitSet::canSynchronise(const SyncBitSet& other) const
{
    // Words past the shorter set are not compared, so sets built for different channel counts only
    // meet on their common words.
    size_t n = std::min(receive_.size(), other.receive_.size());
    for (size_t w = 0; w < n; ++w)
        if ((receive_[w] & other.send_[w]) != 0 || (send_[w] & other.receive_[w]) != 0)
            return true;
    return false;
}

bool SyncBitSet::any() const
{
    for (size_t w = 0; w < receive_.size(); ++w)
        if (receive_[w] != 0 || send_[w] != 0)
            return true;
    return false;
}
