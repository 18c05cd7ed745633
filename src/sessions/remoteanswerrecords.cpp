/*
 * Keeps answer records in one vector sorted by remote ID, which copies share through a shared_ptr;
 * a null pointer stands for an empty set. Lookups go through constFind, whose binary search in
 * lowerBound relies on that order. The changing methods call own first, which gives this copy a
 * vector of its own when others hold it too, and so do the non-const begin and end. Iterators and
 * returned references point straight into the vector, so a later insert, append or remove can
 * leave them dangling.
 */
#include "sessions/remoteanswerrecords.h"

#include <algorithm>

RemoteAnswerRecords::RemoteAnswerRecords(
    std::initializer_list<std::pair<QString, RemoteAnswerRecord>> records)
{
    // The list may come in any order; for a repeated remote the last record wins.
    for (const auto &record : records)
        insert(record.first, record.second);
}

RemoteAnswerRecords::RemoteAnswerRecords(const QMap<QString, RemoteAnswerRecord> &records)
{
    reserve(records.size());
    // QMap walks its keys in ascending order without duplicates, which is what append demands.
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        append(it.key()) = it.value();
}

RemoteAnswerRecords::operator QMap<QString, RemoteAnswerRecord>() const
{
    QMap<QString, RemoteAnswerRecord> map;
    // Keys arrive ascending, so the end is the right hint and spares the map a search for each.
    for (auto it = cbegin(); it != cend(); ++it)
        map.insert(map.cend(), it.key(), it.value());
    return map;
}

RemoteAnswerRecord RemoteAnswerRecords::value(const QString &remote, const RemoteAnswerRecord &fallback) const
{
    const const_iterator found = constFind(remote);
    return found == cend() ? fallback : found.value();
}

QList<QString> RemoteAnswerRecords::keys() const
{
    QList<QString> remotes;
    remotes.reserve(size());
    for (auto it = cbegin(); it != cend(); ++it)
        remotes.append(it.key());
    return remotes;
}

RemoteAnswerRecords::Entries::const_iterator RemoteAnswerRecords::lowerBound(const QString &remote) const
{
    // Dereferences d, so callers make sure there is an array first.
    return std::lower_bound(d->cbegin(), d->cend(), remote,
                            [](const Entry &entry, const QString &key) { return entry.first < key; });
}

RemoteAnswerRecords::Entries &RemoteAnswerRecords::own()
{
    if (!d)
        d = std::make_shared<Entries>();
    else if (d.use_count() > 1)
        d = std::make_shared<Entries>(*d);
    return *d;
}

RemoteAnswerRecord &RemoteAnswerRecords::operator[](const QString &remote)
{
    const iterator found = find(remote);
    if (found != end())
        return found.value();
    return insert(remote, RemoteAnswerRecord()).value();
}

RemoteAnswerRecords::iterator RemoteAnswerRecords::insert(const QString &remote,
                                                          const RemoteAnswerRecord &record)
{
    Entries &entries = own();
    // Mostly added in ID order: after the last one, without a search.
    auto at = entries.end();
    // With "A1" and "A3" held, "A2" is not after "A3": the search stops at "A3" and the new entry
    // goes in before it.
    if (!entries.empty() && !(entries.back().first < remote)) {
        at = entries.begin() + (lowerBound(remote) - entries.cbegin());
        if (at->first == remote) {
            at->second = record;
            return iterator(&*at);
        }
    }
    at = entries.insert(at, Entry(remote, record));
    return iterator(&*at);
}

int RemoteAnswerRecords::remove(const QString &remote)
{
    const const_iterator found = constFind(remote);
    if (found == cend())
        return 0;
    // Kept as an index because own may move this copy to a new array, where found no longer
    // points.
    const auto index = found - cbegin();
    Entries &entries = own();
    entries.erase(entries.begin() + index);
    return 1;
}

void RemoteAnswerRecords::reserve(int count)
{
    // A negative count would turn into a huge size_t.
    if (count > 0)
        own().reserve(size_t(count));
}

RemoteAnswerRecord &RemoteAnswerRecords::append(const QString &remote)
{
    return append(remote, RemoteAnswerRecord());
}

RemoteAnswerRecord &RemoteAnswerRecords::append(const QString &remote, RemoteAnswerRecord &&record)
{
    Entries &entries = own();
    // Checked in debug builds only; elsewhere an entry out of order would silently break later
    // searches.
    Q_ASSERT(entries.empty() || entries.back().first < remote);
    entries.emplace_back(remote, std::move(record));
    return entries.back().second;
}

RemoteAnswerRecords::iterator RemoteAnswerRecords::begin()
{
    if (!d)
        return iterator();
    return iterator(own().data());
}

RemoteAnswerRecords::iterator RemoteAnswerRecords::end()
{
    if (!d)
        return iterator();
    Entries &entries = own();
    return iterator(entries.data() + entries.size());
}

RemoteAnswerRecords::iterator RemoteAnswerRecords::find(const QString &remote)
{
    // Looked up before the copy is made its own: a missing remote copies
    // nothing.
    const const_iterator found = constFind(remote);
    if (found == cend())
        return end();
    const auto index = found - cbegin();
    return iterator(own().data() + index);
}

RemoteAnswerRecords::const_iterator RemoteAnswerRecords::constFind(const QString &remote) const
{
    if (!d)
        return cend();
    const auto at = lowerBound(remote);
    if (at == d->cend() || at->first != remote)
        return cend();
    return const_iterator(&*at);
}
