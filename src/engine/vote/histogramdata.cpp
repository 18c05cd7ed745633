#include "engine/vote/histogramdata.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/vote/richqclickeranswer.h"

#include <QVarLengthArray>
#include <QtGlobal>

#include <algorithm>
#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/median.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>

namespace acc = boost::accumulators;

HistogramData::HistogramData(QMap<QString, RichQClickerAnswer *> *answers, BallotixSettings *settings,
                             int binNumber)
    : answers(answers), settings(settings), binNumber(binNumber > 0 ? binNumber : 1)
{
    BXDEBUG << "HistogramData constructor";
    std::unique_lock<std::shared_mutex> guard(lock);
    recomputeHistogramFromSratchUnlocked();
}

void HistogramData::setDirty()
{
    // Called for every vote: no store (and no cache-line transfer) when the
    // flags are already set.
    if (!dirty.load(std::memory_order_acquire))
        dirty.store(true, std::memory_order_release);
    if (!countDirty.load(std::memory_order_acquire))
        countDirty.store(true, std::memory_order_release);
}

void HistogramData::setBinNumber(int n)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    // At least one bin: the bin width divides by it.
    binNumber = n > 0 ? n : 1;
    recomputeHistogramFromSratchUnlocked(true);
}

int HistogramData::getBinNumber()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return binNumber;
}

namespace {

// Whether a finite double could be a decimal of digits + 1 significant
// digits ending in 5 (a tie at 'digits' digits), so that it needs the exact
// look. Below 10^digits such a decimal is m / 10^k with m < 10^(digits + 1):
// exact in binary only with at most as many significant bits as m has. The
// answers' statistics and edges mostly use all 53 and skip the look.
bool mayBeTie(double value, int digits)
{
    static const double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (!(std::fabs(value) < powers[digits]) || !std::isnormal(value))
        return true;
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const quint64 mantissa = (bits & ((quint64(1) << 52) - 1)) | (quint64(1) << 52);
    const int significantBits = 53 - qCountTrailingZeroBits(mantissa);
    // log2(10) < 4
    return significantBits <= 4 * (digits + 1);
}

// A few characters, copied one by one: a library copy is a call for each.
template <typename Char> Char *copyShort(const Char *from, const Char *end, Char *to)
{
    while (from != end)
        *to++ = *from++;
    return to;
}
QChar *copyShort(const char *from, const char *end, QChar *to)
{
    while (from != end)
        *to++ = QLatin1Char(*from++);
    return to;
}

// Whether two short texts agree, compared here: a library comparison is a
// call for each.
bool sameChars(const char *a, const char *b, int n)
{
    int differ = 0;
    for (int i = 0; i < n; ++i)
        differ |= a[i] ^ b[i];
    return differ == 0;
}

// The same by scaling, for up to 9 digits: |value| times a power of ten
// that leaves 'digits' digits before the point, in one operation with the
// power exact (up to 10^22), so the one rounding errs by less than
// 10^digits * 2^-53 < 1e-7. Unless that lands within 1e-6 of a half (ties
// among them) the nearest integer is the exact value's rounding; otherwise
// -2, and the library decides. Written as the 'g' form lays it out: fixed
// from 10^-4 up to 10^digits, an exponent of two or more digits outside.
int scaledText(char *out, double value, int digits, bool upper)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double a = std::fabs(value);
    if (digits > 9 || !std::isnormal(a))
        return -2;
    // a is in [2^e, 2^(e+1)[, so floor(log10(a)) is floor(e log10(2)) or
    // one more. 78913 / 2^18 is log10(2) less 8e-7; less a margin above the
    // 8e-4 that is at |e| < 1024, and floored by the arithmetic shift, the
    // estimate is never above floor(log10(a)) and at most two below, which
    // the passes below mend. One above would lose a digit unseen.
    quint64 bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int binaryExponent = int((bits >> 52) & 0x7ff) - 1023;
    int decimalExponent = (binaryExponent * 78913 - 300) >> 18;
    double scaled = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const int k = digits - 1 - decimalExponent;
        if (k > 22 || k < -22)
            return -2;
        scaled = k >= 0 ? a * powers[k] : a / powers[-k];
        if (scaled < powers[digits])
            break;
        ++decimalExponent;
    }
    if (!(scaled < powers[digits]))
        return -2;
    // Not negative and below 10^9: truncation is the floor.
    const double whole = double(qint64(scaled));
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return -2;
    quint64 rounded = quint64(whole) + (fraction > 0.5 ? 1 : 0);
    if (rounded >= quint64(powers[digits])) {
        rounded /= 10;
        ++decimalExponent;
    }
    char digitText[12];
    const int n = int(std::to_chars(digitText, digitText + sizeof digitText, rounded).ptr - digitText);
    if (n != digits)
        return -2;
    int significant = n;
    while (significant > 1 && digitText[significant - 1] == '0')
        --significant;

    char *at = out;
    if (value < 0)
        *at++ = '-';
    if (decimalExponent < -4 || decimalExponent >= digits) {
        *at++ = digitText[0];
        if (significant > 1) {
            *at++ = '.';
            at = copyShort(digitText + 1, digitText + significant, at);
        }
        *at++ = upper ? 'E' : 'e';
        *at++ = decimalExponent < 0 ? '-' : '+';
        const int magnitude = std::abs(decimalExponent);
        if (magnitude < 10)
            *at++ = '0';
        at = std::to_chars(at, out + 32, magnitude).ptr;
    } else if (decimalExponent >= 0) {
        // digits > decimalExponent here: the integer part is all in digitText.
        at = copyShort(digitText, digitText + decimalExponent + 1, at);
        if (significant > decimalExponent + 1) {
            *at++ = '.';
            at = copyShort(digitText + decimalExponent + 1, digitText + significant, at);
        }
    } else {
        *at++ = '0';
        *at++ = '.';
        for (int i = -1; i > decimalExponent; --i)
            *at++ = '0';
        at = copyShort(digitText, digitText + significant, at);
    }
    return int(at - out);
}

// A finite number at 'digits' significant digits as Qt's 'g' / 'G' prints it,
// into out (32 chars), without Qt's allocations; -1 where Qt must print it.
// The standard library's digits are correctly rounded as Qt's are, but an
// exact tie goes to even there and away from zero in Qt. A tie at 'digits'
// digits is exactly a decimal of digits + 1 digits ending in 5, so its
// shortest form is that decimal (up to 15 digits, where no shorter decimal
// is within half a unit of the double): those go to Qt, as does -0, which Qt
// prints as 0.
int significantText(char *out, double value, int digits, bool upper)
{
    if (digits < 1 || digits > 15 || !std::isfinite(value))
        return -1;
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    const int scaled = scaledText(out, value, digits, upper);
    if (scaled >= 0)
        return scaled;
    if (mayBeTie(value, digits)) {
        char shortest[32];
        const char *end =
            std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
        int shortestDigits = 0;
        char last = 0;
        for (const char *c = shortest; c != end && *c != 'e'; ++c) {
            if (*c >= '0' && *c <= '9') {
                ++shortestDigits;
                last = *c;
            }
        }
        if (shortestDigits == digits + 1 && last == '5')
            return -1;
    }
    const char *end = std::to_chars(out, out + 32, value, std::chars_format::general, digits).ptr;
    if (upper) {
        for (char *c = out; c != end; ++c) {
            if (*c == 'e')
                *c = 'E';
        }
    }
    return int(end - out);
}

} // namespace

QString HistogramData::numberText(double value, int digits, char format)
{
    char text[32];
    const int n = significantText(text, value, digits, format == 'G');
    if (n >= 0)
        return QString::fromLatin1(text, n);
    return format == 'G' ? QStringLiteral("%1").arg(value, 0, 'G', digits)
                         : QString::number(value, 'g', digits);
}

QString HistogramData::binEdgeLabel(double value)
{
    return numberText(value, 6, 'G');
}

QStringList HistogramData::binEdgeLabels(const QList<double> &edges, int *digitsUsed)
{
    QStringList out;
    fillEdgeLabels(out, edges, digitsUsed);
    return out;
}

void HistogramData::fillEdgeLabels(QStringList &out, const QList<double> &edges, int *digitsUsed)
{
    // Refilled in place: the list's block is kept from one set of edges to
    // the next.
    const int n = edges.size();
    while (out.size() > n)
        out.removeLast();
    out.reserve(n);
    // 17 significant digits tell any two different doubles apart.
    for (int digits = 6; digits <= 17; ++digits) {
        if (digitsUsed)
            *digitsUsed = digits;
        bool distinct = true;
        for (int i = 0; i < n; ++i) {
            QString label = numberText(edges.at(i), digits, 'G');
            if (i > 0 && out.at(i - 1) == label)
                distinct = false;
            if (i < out.size())
                out[i] = std::move(label);
            else
                out.append(std::move(label));
        }
        if (distinct)
            break;
    }
}

bool HistogramData::onlyRegistered() const
{
    return settings && (settings->getOnlyRegistered() || settings->getShowRegisteredRemoteOnly());
}

void HistogramData::recomputeIfDirtyUnlocked()
{
    if (dirty.load())
        recomputeHistogramFromSratchUnlocked();
}

namespace {

// Equal as the labels see them: -0 and 0 print differently.
bool sameEdges(const QList<double> &edges, const double *fresh, int n)
{
    if (edges.size() != n)
        return false;
    for (int i = 0; i < n; ++i) {
        if (edges.at(i) != fresh[i] || std::signbit(edges.at(i)) != std::signbit(fresh[i]))
            return false;
    }
    return true;
}

// The sum of the squared deviations from the mean, in four running sums so
// that each addition need not wait for the one before.
template <typename Placements> double squaredDeviations(const Placements &placements, double mean)
{
    double lane[4] = {0, 0, 0, 0};
    const size_t n = placements.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const double d = placements[i + k].value - mean;
            lane[k] += d * d;
        }
    }
    for (; i < n; ++i) {
        const double d = placements[i].value - mean;
        lane[0] += d * d;
    }
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

// Whether records are registered, looked up once per attribute map: the
// tally's records share a few maps, so a walk mostly meets two, and records
// sharing a map hold the same attributes.
class RegisteredCheck
{
public:
    bool operator()(const RichQClickerAnswer *record)
    {
        const QMap<QString, QString> &attributes = record->attributeMap();
        if (!last || !attributes.isSharedWith(*last)) {
            last = &attributes;
            registered = record->hasAttributeValue(QStringLiteral("Registered"), QStringLiteral("1"));
        }
        return registered;
    }

private:
    const QMap<QString, QString> *last = nullptr;
    bool registered = false;
};

// The write-back's reference counting, done in bulk. A record given a new
// key takes a reference to it and drops the one to the text it gives up:
// one by one that is two atomic instructions per record, each of which
// holds the loop up until the record's loads are done. Here a key gains its
// references in one step for the records still to come, a given-up text
// loses them in one step per distinct text, and the records take them over
// with plain moves: every reader still gets an ordinary shared QString.
// Given-up texts that end up with no other owner go to spares, whose blocks
// take the next labels, instead of back to the allocator.
class BulkReferences
{
public:
    BulkReferences(const QStringList &keys, std::vector<QString> *spares)
        : keys(keys.constBegin()), spares(spares)
    {
        // Static and unsharable texts keep Qt's own copying; so do bins past
        // the table.
        bins = std::min(keys.size(), int(tableBins));
        for (int bin = 0; bin < bins; ++bin) {
            QStringData *d = const_cast<QString &>(keys.at(bin)).data_ptr();
            data[bin] = d->ref.atomic.loadRelaxed() > 0 ? d : nullptr;
            credit[bin] = 0;
        }
    }
    BulkReferences(const BulkReferences &) = delete;
    BulkReferences &operator=(const BulkReferences &) = delete;

    // A string owning one reference to the bin's key; atMost bounds the
    // records that may still ask for it.
    QString key(int bin, int atMost)
    {
        if (bin >= bins || !data[bin])
            return keys[bin];
        if (credit[bin] == 0) {
            data[bin]->ref.atomic.fetchAndAddRelaxed(atMost);
            credit[bin] = atMost;
        }
        --credit[bin];
        return QString(QStringDataPtr{data[bin]});
    }

    // Takes over a given-up text's reference.
    void release(QString &&text)
    {
        QStringData *d = text.data_ptr();
        if (d->ref.atomic.loadRelaxed() <= 0) {
            // Static (nothing to drop) or unsharable (its only owner).
            QString().swap(text);
            return;
        }
        size_t slot = (quintptr(d) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - slotBits);
        for (int probe = 0; probe < 4; ++probe, slot = (slot + 1) & (slotCount - 1)) {
            Held &held = given[slot];
            if (held.d == d) {
                // Dropped at the end, in one step with the others of d.
                ++held.extra;
                text.data_ptr() = QStringData::sharedNull();
                return;
            }
            if (!held.d) {
                held.d = d;
                used[usedCount++] = quint8(slot);
                text.data_ptr() = QStringData::sharedNull();
                return;
            }
        }
        QString().swap(text);
    }

    ~BulkReferences()
    {
        // Neither step can free a text: the key list holds each key, and
        // each held text keeps one reference, handed to a string that frees
        // the text if that is the last.
        for (int bin = 0; bin < bins; ++bin) {
            if (credit[bin] > 0)
                data[bin]->ref.atomic.fetchAndSubOrdered(credit[bin]);
        }
        for (int k = 0; k < usedCount; ++k) {
            const Held &held = given[used[k]];
            if (held.extra > 0)
                held.d->ref.atomic.fetchAndSubOrdered(held.extra);
            QString text(QStringDataPtr{held.d});
            // Acquire: the last other owner's reads come before the next
            // label's writes.
            if (spares->size() < maxSpares && text.data_ptr()->ref.atomic.loadAcquire() == 1)
                spares->push_back(std::move(text));
        }
    }

private:
    static constexpr int tableBins = 64;
    static constexpr int slotBits = 5;
    static constexpr size_t slotCount = size_t(1) << slotBits;
    static constexpr size_t maxSpares = 24;
    // A given-up text and the references to it taken over beyond the one
    // the slot holds.
    struct Held
    {
        QStringData *d;
        int extra;
    };
    QStringList::const_iterator keys;
    std::vector<QString> *spares;
    int bins;
    // Each bin's key and the references added to it not yet handed out.
    QStringData *data[tableBins];
    int credit[tableBins];
    Held given[slotCount] = {};
    quint8 used[slotCount];
    int usedCount = 0;
};

// Whether text holds its block's only reference. Acquire: the reads of the
// owners that let go come before the writes of the next owner.
bool soleOwner(QString &text)
{
    return text.data_ptr()->ref.atomic.loadAcquire() == 1;
}

// Whether text reads as the ASCII characters.
bool sameText(const QString &text, const char *ascii, int n)
{
    if (text.size() != n)
        return false;
    const QChar *c = text.constData();
    for (int i = 0; i < n; ++i) {
        if (c[i].unicode() != uchar(ascii[i]))
            return false;
    }
    return true;
}

// text becomes the ASCII characters in its own block, where it is the
// block's only owner and the block is large enough.
bool writeInPlace(QString &text, const char *ascii, int n)
{
    if (!soleOwner(text) || text.capacity() < n)
        return false;
    // Labels mostly keep their length: no call then.
    if (text.size() != n)
        text.resize(n);
    QChar *at = text.data();
    for (int i = 0; i < n; ++i)
        at[i] = QLatin1Char(ascii[i]);
    return true;
}

} // namespace

void HistogramData::refillLabelsUnlocked()
{
    const int n = edges.size();
    // At 6 digits in characters first; a tie for Qt to print or two
    // neighbours reading the same take the general way.
    constexpr int room = 32;
    QVarLengthArray<char, room * 17> ascii(room * n);
    QVarLengthArray<int, 17> length(n);
    for (int i = 0; i < n; ++i) {
        char *text = ascii.data() + room * i;
        length[i] = significantText(text, edges.at(i), 6, true);
        if (length[i] < 0 ||
            (i > 0 && length[i] == length[i - 1] && sameChars(text, text - room, length[i]))) {
            fillEdgeLabels(labels, edges, &labelDigits);
            return;
        }
    }
    labelDigits = 6;
    while (labels.size() > n)
        labels.removeLast();
    for (int i = 0; i < n; ++i) {
        const char *text = ascii.constData() + room * i;
        // A label that reads the same stays the object the records show.
        if (i < labels.size() &&
            (sameText(labels.at(i), text, length[i]) || writeInPlace(labels[i], text, length[i])))
            continue;
        QString label;
        while (!spareTexts.empty()) {
            QString spare = std::move(spareTexts.back());
            spareTexts.pop_back();
            if (writeInPlace(spare, text, length[i])) {
                label = std::move(spare);
                break;
            }
        }
        if (label.isNull())
            label = QString::fromLatin1(text, length[i]);
        if (i < labels.size())
            labels[i] = std::move(label);
        else
            labels.append(std::move(label));
    }
}

void HistogramData::clearBinsUnlocked()
{
    edges.clear();
    counts.clear();
    labels.clear();
    labelCounts.clear();
    labelKeysStale = labelCountsStale = false;
}

namespace {

// The answer map's nodes in key order. Qt's iterator steps with a call into
// the library at every answer; the same step inline (a Qt 5 iterator holds
// just its node) lets the walk's loads overlap the estimate's work.
using AnswerNode = QMapNode<QString, RichQClickerAnswer *>;
using AnswerIterator = QMap<QString, RichQClickerAnswer *>::const_iterator;
static_assert(sizeof(AnswerIterator) == sizeof(const AnswerNode *), "a map iterator is its node");

const QMapNodeBase *nodeOf(const AnswerIterator &it)
{
    return reinterpret_cast<const AnswerNode *const &>(it);
}

// As QMapNodeBase::nextNode: the leftmost node right of n, or the first
// ancestor n is left of (the map's header after the last node).
const QMapNodeBase *successor(const QMapNodeBase *n)
{
    if (n->right) {
        n = n->right;
        while (n->left)
            n = n->left;
        return n;
    }
    const QMapNodeBase *y = n->parent();
    while (y && n == y->right) {
        n = y;
        y = n->parent();
    }
    return y;
}

} // namespace

void HistogramData::recomputeHistogramFromSratchUnlocked(bool writeBack)
{
    // No locked store where the flags are already clear (a redraw without a
    // vote before it).
    if (dirty.load())
        dirty.store(false);
    if (countDirty.load())
        countDirty.store(false);
    // The lists are kept until the new edges are known: unchanged edges keep
    // their labels (and the label objects the records already show).
    placements.clear();
    min = max = mean = median = stdev = 0;
    countedAnswers = shownAnswers = 0;
    answerCount = answers ? answers->size() : 0;
    BXDEBUG << "HistogramData recomputeHistogramFromSratch";
    if (!answers || answers->isEmpty()) {
        clearBinsUnlocked();
        return;
    }

    const bool registeredOnly = onlyRegistered();
    // The accumulator set keeps only the median's estimate (and the count it
    // needs). Sum, lowest and highest are plain comparisons and additions
    // here; the deviation takes a second pass over the values once their mean
    // is known, which is exact where a running variance divides three times
    // per answer.
    acc::accumulator_set<double, acc::stats<acc::tag::median>> estimate;
    double sum = 0;
    double lowest = std::numeric_limits<double>::max();
    double highest = -std::numeric_limits<double>::max();
    placements.reserve(answerCount);
    RegisteredCheck isRegistered;
    const QMapNodeBase *const end = nodeOf(answers->constEnd());
    for (const QMapNodeBase *node = nodeOf(answers->constBegin()); node != end; node = successor(node)) {
        RichQClickerAnswer *record = static_cast<const AnswerNode *>(node)->value;
        if (!record)
            continue;
        if (registeredOnly && !isRegistered(record))
            continue;
        // The tally refuses non-finite numbers; one that got here anyway
        // would make every statistic non-finite.
        const double v = record->numericValue();
        if (!std::isfinite(v))
            continue;
        placements.emplace_back(record, v);
        // Fed during the map's walk: the walk's loads hide in the estimate's
        // latency (a separate pass was slower).
        estimate(v);
        sum += v;
        if (v < lowest)
            lowest = v;
        if (highest < v)
            highest = v;
    }
    countedAnswers = int(placements.size());
    if (countedAnswers == 0) {
        // Nothing counted: no bins, totals 0, and the records keep their texts.
        clearBinsUnlocked();
        if (writeBack)
            writeBackUnlocked();
        return;
    }

    const double first = placements.front().value;
    if (countedAnswers == 1) {
        min = 0.9 * first;
        max = 1.1 * first;
        mean = median = first;
        stdev = 0;
    } else {
        min = lowest;
        max = highest;
        mean = sum / countedAnswers;
        median = acc::median(estimate);
        stdev = std::sqrt(squaredDeviations(placements, mean) / (countedAnswers - 1));
        if (max == min) {
            min = 0.9 * first;
            max = 1.1 * first;
        } else if (countedAnswers >= minAnswersForMedianRange) {
            min = median - stdevRangeFactor * stdev;
            max = median + stdevRangeFactor * stdev;
        }
    }
    if (max < min)
        std::swap(min, max); // negative answers give 0.9 v > 1.1 v
    if (max == min) {
        // All answers 0: give the bins a width.
        min -= 1;
        max += 1;
    }

    const double width = (max - min) / binNumber;
    // Answers near the limits of a double overflow the sums: no usable range,
    // so no bins rather than infinite edges.
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(width) || !(width > 0)) {
        BXWARNING << "HistogramData: no finite range for" << countedAnswers << "answers";
        min = max = 0;
        if (!std::isfinite(mean))
            mean = 0;
        if (!std::isfinite(median))
            median = 0;
        if (!std::isfinite(stdev))
            stdev = 0;
        clearBinsUnlocked();
        if (writeBack)
            writeBackUnlocked();
        return;
    }

    QVarLengthArray<double, 16> fresh(binNumber + 1);
    for (int i = 0; i <= binNumber; ++i)
        fresh[i] = min + i * width;
    if (!sameEdges(edges, fresh.constData(), fresh.size())) {
        // In place where the number stays: no new block per set of edges.
        if (edges.size() != fresh.size()) {
            edges.clear();
            edges.reserve(fresh.size());
            for (double edge : fresh)
                edges.append(edge);
        } else {
            std::copy(fresh.constBegin(), fresh.constEnd(), edges.begin());
        }
        refillLabelsUnlocked();
        labelKeysStale = true;
    }
    // Counted in a plain array: no list detach check per answer.
    QVarLengthArray<int, 16> binCounts(binNumber);
    std::fill(binCounts.begin(), binCounts.end(), 0);
    const int shown = binUnlocked(binCounts.data(), width, writeBack);
    shownAnswers = shown;
    const int *const binCount = binCounts.constData();
    if (counts.size() != binNumber) {
        counts.clear();
        counts.reserve(binNumber);
        for (int i = 0; i < binNumber; ++i)
            counts.append(binCount[i]);
    } else {
        std::copy(binCount, binCount + binNumber, counts.begin());
    }
    // The label map is for other readers than the page: filled when asked.
    labelCountsStale = true;
    BXDEBUG << "min =" << min << "; max =" << max << "; mean =" << mean << "; median =" << median
            << "; std dev =" << stdev << edges << counts << labels;
    BXDEBUG << "Shown in histo:" << shownAnswers << "Not Shown:" << countedAnswers - shownAnswers;
}

// Out of line: inlined, its loops crowd the estimate's loop out of the
// registers it keeps its markers in.
Q_NEVER_INLINE int HistogramData::binUnlocked(int *binCount, double width, bool writeBack)
{
    // The limits in locals: the records' stores could otherwise alias them.
    const double low = min;
    const double high = max;
    const int lastBin = binNumber - 1;
    if (!writeBack) {
        for (const Placement &placement : placements) {
            const double v = placement.value;
            const double x = (v - low) / width;
            if (x >= 0 && v <= high) {
                // x is not negative here: truncation is the floor.
                ++binCount[std::min(int(x), lastBin)];
            }
        }
        return std::accumulate(binCount, binCount + binNumber, 0);
    }
    // One pass bins the answers and writes them back.
    const QStringList::const_iterator keys = labels.constBegin();
    // Set up at the first record to write: redrawing unchanged answers
    // writes none.
    std::optional<BulkReferences> references;
    const int n = int(placements.size());
    for (int i = 0; i < n; ++i) {
        const Placement &placement = placements[size_t(i)];
        const double v = placement.value;
        const double x = (v - low) / width;
        if (x >= 0 && v <= high) {
            const int bin = std::min(int(x), lastBin);
            ++binCount[bin];
            if (!placement.record->showsBin(bin, keys[bin])) {
                if (!references)
                    references.emplace(labels, &spareTexts);
                references->release(placement.record->takeBin(bin, references->key(bin, n - i)));
            }
        } else {
            placement.record->setIndex(-1, false);
        }
    }
    return std::accumulate(binCount, binCount + binNumber, 0);
}

void HistogramData::writeBackUnlocked()
{
    // Only where no bins were made: every counted record is outside.
    for (const Placement &placement : placements)
        placement.record->setIndex(-1, false);
}

// The object text is rebuilt for every redraw: written straight into one
// string sized for it up front, not appended piece by piece. That string is
// the last one's block where its reader has let go of it.
class HistogramData::TextWriter
{
public:
    TextWriter(QString &text, int capacity) : text(text)
    {
        if (soleOwner(text) && text.capacity() >= capacity)
            text.resize(capacity);
        else
            text = QString(capacity, Qt::Uninitialized);
        begin = at = text.data();
        limit = begin + capacity;
    }

    template <int N> void put(const char (&ascii)[N])
    {
        room(N - 1);
        for (int i = 0; i < N - 1; ++i)
            at[i] = QLatin1Char(ascii[i]);
        at += N - 1;
    }
    void put(char c)
    {
        room(1);
        *at++ = QLatin1Char(c);
    }
    void put(const QString &s)
    {
        room(s.size());
        at = copyShort(s.constData(), s.constData() + s.size(), at);
    }
    // Never a non-finite number in the page's object text; the digits are
    // those Qt's 'g' prints.
    void putNumber(double value, int digits)
    {
        if (!std::isfinite(value))
            value = 0;
        char ascii[32];
        const int n = significantText(ascii, value, digits, false);
        if (n < 0) {
            put(QString::number(value, 'g', digits));
            return;
        }
        room(n);
        at = copyShort(ascii, ascii + n, at);
    }
    template <typename Integer> void putInteger(Integer value)
    {
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        room(int(end.ptr - digits));
        at = copyShort(digits, static_cast<const char *>(end.ptr), at);
    }
    // The text, shared with the writer's string.
    QString finish()
    {
        text.resize(int(at - begin));
        return text;
    }

private:
    // The estimate is generous; should it ever fall short, grow rather than
    // write past the end.
    void room(int n)
    {
        if (n > limit - at) {
            const int length = int(at - begin);
            text.resize(2 * (length + n));
            begin = text.data();
            at = begin + length;
            limit = begin + text.size();
        }
    }

    QString &text;
    // The string's characters: where the next goes, and the end of the room.
    QChar *begin;
    QChar *at;
    QChar *limit;
};

void HistogramData::putLimit(TextWriter &json, double value, int edge) const
{
    // The outer edges are the limits, mostly to the bit: their labels at 6
    // digits are the text, unless they print an exponent ('G' writes "E").
    if (labelDigits == 6 && edge >= 0 && edge < edges.size() && edges.at(edge) == value &&
        std::signbit(edges.at(edge)) == std::signbit(value) && !labels.at(edge).contains(QLatin1Char('E'))) {
        json.put(labels.at(edge));
        return;
    }
    json.putNumber(value, 6);
}

QString HistogramData::getHistogramDataJSON(unsigned int totalVotes, bool writeBack)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    recomputeHistogramFromSratchUnlocked(writeBack);
    const bool showStat = settings && settings->getShowStandardDeviation();
    // The fixed parts and five numbers fit in 300 characters; a bin takes its
    // label twice and its count twice with some 20 more.
    int labelChars = 0;
    for (const QString &label : qAsConst(labels))
        labelChars += label.size();
    TextWriter json(objectText, 300 + 2 * labelChars + 48 * labels.size());
    json.put("{mean: \"");
    json.putNumber(mean, 3);
    json.put("\",median: ");
    json.putNumber(median, 3);
    json.put(",stdev: \"");
    json.putNumber(stdev, 3);
    json.put("\",binNum: ");
    json.putInteger(binNumber);
    json.put(",numInHisto: ");
    json.putInteger(shownAnswers);
    json.put(",totalVotesRegistered: ");
    json.putInteger(countedAnswers);
    json.put(",totalVotes: ");
    json.putInteger(totalVotes);
    json.put(",min: ");
    putLimit(json, min, 0);
    json.put(",max: ");
    putLimit(json, max, edges.size() - 1);
    json.put(",showStat: ");
    json.put(showStat ? '1' : '0');
    json.put(",binTicks: [");
    for (int i = 0; i < labels.size(); ++i) {
        if (i > 0)
            json.put(',');
        json.put('"');
        json.put(labels.at(i));
        json.put('"');
    }
    json.put("],histoValues: [");
    for (int i = 0; i < counts.size(); ++i) {
        if (i > 0)
            json.put(',');
        json.putInteger(counts.at(i));
    }
    json.put("],chartData: [");
    for (int i = 0; i < counts.size(); ++i) {
        if (i > 0)
            json.put(',');
        json.put("{key:\"");
        json.put(labels.at(i));
        json.put("\", value:");
        json.putInteger(counts.at(i));
        json.put('}');
    }
    json.put("]}");
    QString out = json.finish();
    BXDEBUG << "JSON HERE" << out;
    return out;
}

int HistogramData::getShownCount()
{
    std::unique_lock<std::shared_mutex> guard(lock);
    recomputeIfDirtyUnlocked();
    return shownAnswers;
}

int HistogramData::getAnswerCount()
{
    std::unique_lock<std::shared_mutex> guard(lock);
    recomputeIfDirtyUnlocked();
    return answerCount;
}

int HistogramData::getTotalVotesRegistered()
{
    std::unique_lock<std::shared_mutex> guard(lock);
    if (!dirty.load())
        return countedAnswers;
    // The vote counter asks after every vote: the count alone, and the
    // statistics stay due for the next redraw.
    const bool registeredOnly = onlyRegistered();
    if (countDirty.load() || registeredOnly != countedRegisteredOnly) {
        countDirty.store(false);
        countedRegisteredOnly = registeredOnly;
        countedNow = countUnlocked(registeredOnly);
    }
    return countedNow;
}

int HistogramData::countUnlocked(bool registeredOnly) const
{
    if (!answers)
        return 0;
    // The same answers the recomputation feeds to its statistics.
    int n = 0;
    RegisteredCheck isRegistered;
    for (auto it = answers->constBegin(); it != answers->constEnd(); ++it) {
        const RichQClickerAnswer *record = it.value();
        if (!record || !std::isfinite(record->numericValue()))
            continue;
        if (registeredOnly && !isRegistered(record))
            continue;
        ++n;
    }
    return n;
}

QMap<QString, int> HistogramData::getVisualizedDataSource()
{
    std::unique_lock<std::shared_mutex> guard(lock);
    recomputeIfDirtyUnlocked();
    if (labelKeysStale) {
        labelCounts.clear();
        for (const QString &label : qAsConst(labels))
            labelCounts.insert(label, 0);
        labelKeysStale = false;
    }
    if (labelCountsStale) {
        // The labels are distinct: each bin's count goes to its key once. The
        // upper edge's entry stays 0.
        for (int i = 0; i < counts.size(); ++i)
            labelCounts[labels.at(i)] = counts.at(i);
        labelCountsStale = false;
    }
    BXDEBUG << "totalVotesByResponse" << labelCounts;
    return labelCounts;
}

void HistogramData::getIntervals(QStringList &intervals, QStringList &keys) const
{
    std::shared_lock<std::shared_mutex> guard(lock);
    if (labels.isEmpty())
        return;
    keys = labels.mid(0, labels.size() - 1);
    for (int i = 0; i + 1 < labels.size(); ++i) {
        const bool last = i + 2 == labels.size();
        intervals << QStringLiteral("[%1 ; %2%3")
                         .arg(labels.at(i), labels.at(i + 1),
                              last ? QStringLiteral("]") : QStringLiteral("["));
    }
    BXDEBUG << "intervals" << intervals;
}
