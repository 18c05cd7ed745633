#pragma once

#include <cstddef>
#include <memory>

// A first-in first-out queue of plain values in one buffer that is kept and
// reused: no allocation per value, and nothing made on the writer's thread
// is freed on the reader's. Made at its full working size by prepare() or
// the first push (the pages touched then, not while votes stream in), so
// that an owner built at start-up costs nothing until it is used; when full
// it doubles, order kept, and never shrinks. Not locked: the owner guards it.
template <typename T> class EventRing
{
public:
    explicit EventRing(size_t capacity)
    {
        size_t size = 1;
        while (size < capacity)
            size *= 2;
        mask = size - 1;
    }

    // Makes and touches the buffer once; later calls do nothing.
    void prepare()
    {
        if (!cells)
            cells.reset(new T[mask + 1]());
    }

    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    size_t capacity() const { return mask + 1; }

    void push(const T &value)
    {
        prepare();
        if (count == mask + 1)
            grow();
        cells[(head + count) & mask] = value;
        ++count;
    }

    // The oldest value; the queue must not be empty.
    T pop()
    {
        const T value = cells[head];
        head = (head + 1) & mask;
        --count;
        return value;
    }

    void clear()
    {
        head = 0;
        count = 0;
    }

private:
    // Left unset beyond the values moved in: only what is used gets touched.
    void grow()
    {
        std::unique_ptr<T[]> bigger(new T[2 * (mask + 1)]);
        for (size_t i = 0; i < count; ++i)
            bigger[i] = cells[(head + i) & mask];
        cells.swap(bigger);
        mask = 2 * mask + 1;
        head = 0;
    }

    std::unique_ptr<T[]> cells; // a power of two in size
    size_t mask = 0;
    size_t head = 0;
    size_t count = 0;
};
