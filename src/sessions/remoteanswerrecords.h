#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// One remote's answer to one stored question.
struct RemoteAnswerRecord
{
    QString remoteId;
    QString finalAnswer;
    QString countedAnswer;
    float finalAnswerTime = 0;
    unsigned int attempts = 0;
    QString firstResponse;
    float firstResponseTime = 0;
};

// A stored question's answers by remote ID, read and changed as a map in ID
// order. They are held in one sorted array shared between copies until one
// of them changes: a stop fills it in one go, not a tree node per remote,
// and its readers walk it in place.
class RemoteAnswerRecords
{
    using Entry = std::pair<QString, RemoteAnswerRecord>;
    using Entries = std::vector<Entry>;

public:
    template <typename E> class Iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = RemoteAnswerRecord;
        // RemoteAnswerRecord & or const RemoteAnswerRecord &, as E is.
        using reference = decltype((std::declval<E &>().second));
        using pointer = std::remove_reference_t<reference> *;

        Iterator() = default;
        explicit Iterator(E *at) : at(at) {}
        // A changing iterator reads as a reading one.
        operator Iterator<const E>() const { return Iterator<const E>(at); }

        const QString &key() const { return at->first; }
        reference value() const { return at->second; }
        reference operator*() const { return at->second; }
        pointer operator->() const { return &at->second; }
        Iterator &operator++()
        {
            ++at;
            return *this;
        }
        Iterator operator++(int) { return Iterator(at++); }
        Iterator &operator--()
        {
            --at;
            return *this;
        }
        Iterator operator--(int) { return Iterator(at--); }
        Iterator operator+(difference_type n) const { return Iterator(at + n); }
        difference_type operator-(const Iterator &other) const { return at - other.at; }
        bool operator==(const Iterator &other) const { return at == other.at; }
        bool operator!=(const Iterator &other) const { return at != other.at; }

    private:
        E *at = nullptr;
    };
    using iterator = Iterator<Entry>;
    using const_iterator = Iterator<const Entry>;

    RemoteAnswerRecords() = default;
    RemoteAnswerRecords(std::initializer_list<std::pair<QString, RemoteAnswerRecord>> records);
    RemoteAnswerRecords(const QMap<QString, RemoteAnswerRecord> &records);
    operator QMap<QString, RemoteAnswerRecord>() const;

    int size() const { return d ? int(d->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    bool contains(const QString &remote) const { return constFind(remote) != constEnd(); }
    RemoteAnswerRecord value(const QString &remote,
                             const RemoteAnswerRecord &fallback = RemoteAnswerRecord()) const;
    QList<QString> keys() const;
    // Copies share their records until one of them changes.
    bool isSharedWith(const RemoteAnswerRecords &other) const { return d == other.d; }

    // The remote's record, made empty when it has none.
    RemoteAnswerRecord &operator[](const QString &remote);
    RemoteAnswerRecord operator[](const QString &remote) const { return value(remote); }
    // Puts the record in the remote's place, replacing the one there.
    iterator insert(const QString &remote, const RemoteAnswerRecord &record);
    // How many records went (0 or 1).
    int remove(const QString &remote);
    void clear() { d.reset(); }

    // Room for that many records, for records filled in ID order.
    void reserve(int count);
    // A new empty record for a remote after every one held (in ID order):
    // filled in place, without a search.
    RemoteAnswerRecord &append(const QString &remote);
    // The same with the record given.
    RemoteAnswerRecord &append(const QString &remote, RemoteAnswerRecord &&record);

    iterator begin();
    iterator end();
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator cbegin() const { return const_iterator(d ? d->data() : nullptr); }
    const_iterator cend() const { return const_iterator(d ? d->data() + d->size() : nullptr); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }
    iterator find(const QString &remote);
    const_iterator find(const QString &remote) const { return constFind(remote); }
    const_iterator constFind(const QString &remote) const;

private:
    // The first entry whose remote is not before `remote`.
    Entries::const_iterator lowerBound(const QString &remote) const;
    // The records this copy alone holds, made so if shared.
    Entries &own();

    std::shared_ptr<Entries> d;
};
