#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A first-in first-out queue in one block of a power-of-two size that grows
// by doubling and never shrinks: after the first burst, queueing and taking allocate nothing (a
// deque allocates a node every few records, on the producer's thread, and
// the consumer frees it on another). Not locked; its owner guards it.
template <typename T> class RingQueue
{
public:
    explicit RingQueue(size_t capacity = 256) : cells(roundUp(capacity)) {}

    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    size_t capacity() const { return cells.size(); }

    void push_back(const T &value)
    {
        if (count == cells.size())
            grow();
        cells[(head + count) & (cells.size() - 1)] = value;
        ++count;
    }

    // The front value, moved out; the queue must not be empty.
    T take_front()
    {
        T value = std::move(cells[head]);
        head = (head + 1) & (cells.size() - 1);
        --count;
        return value;
    }

    // Up to `limit` values from the front, in order, appended to `out`.
    size_t take_into(std::vector<T> &out, size_t limit)
    {
        const size_t n = count < limit ? count : limit;
        for (size_t i = 0; i < n; ++i)
            out.push_back(std::move(cells[(head + i) & (cells.size() - 1)]));
        head = (head + n) & (cells.size() - 1);
        count -= n;
        return n;
    }

    void clear()
    {
        head = 0;
        count = 0;
    }

private:
    static size_t roundUp(size_t n)
    {
        size_t size = 1;
        while (size < n)
            size *= 2;
        return size;
    }

    void grow()
    {
        std::vector<T> bigger(cells.size() * 2);
        for (size_t i = 0; i < count; ++i)
            bigger[i] = std::move(cells[(head + i) & (cells.size() - 1)]);
        cells.swap(bigger);
        head = 0;
    }

    std::vector<T> cells;
    size_t head = 0;
    size_t count = 0;
};
