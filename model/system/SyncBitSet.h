#ifndef MODEL_SYNC_BIT_SET_H
#define MODEL_SYNC_BIT_SET_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The binary channels a location's outgoing edges receive and send on: two
// bit vectors of (c + 31) / 32 words for c channels, channel id k being
// bit k - 1 (bit b is bit b % 32 of word b / 32).
class SyncBitSet {
public:
    // Both vectors zeroed, (channels + 31) / 32 words each.
    explicit SyncBitSet(int channels = 0);

    // Set or clear bit b (0 <= b < channels) of one vector.
    void addReceive(int b) { receive_[size_t(b) / 32] |= bit(b); }
    void removeReceive(int b) { receive_[size_t(b) / 32] &= ~bit(b); }
    void addSend(int b) { send_[size_t(b) / 32] |= bit(b); }
    void removeSend(int b) { send_[size_t(b) / 32] &= ~bit(b); }

    bool hasReceive(int b) const { return (receive_[size_t(b) / 32] & bit(b)) != 0; }
    bool hasSend(int b) const { return (send_[size_t(b) / 32] & bit(b)) != 0; }
    size_t words() const { return receive_.size(); }

    // Some channel is received on by one set and sent on by the other.
    bool canSynchronise(const SyncBitSet& other) const;
    // Some bit of either vector is set.
    bool any() const;

private:
    static uint32_t bit(int b) { return uint32_t(1) << (unsigned(b) % 32); }

    std::vector<uint32_t> receive_;
    std::vector<uint32_t> send_;
};

#endif
