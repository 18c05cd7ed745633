#pragma once

#include <QMap>
#include <QString>

#include <utility>

// One remote's answer record in a tally: the answer as received, the text it
// is counted under (and the one before the last recount), its numeric value
// and its place in the histogram.
class RichQClickerAnswer
{
public:
    RichQClickerAnswer(QString clickerID, QString answer, QString countedText, double value);

    QString getClickerID() const { return clickerID; }
    QString getAnswer() const { return answer; }
    QString getShowableAnswer() const { return countedText; }
    QString getPreviousAnswer() const { return previousCountedText; }
    // The text the tally counted the answer under; a histogram's bin key
    // replaces the shown text but not this one, so a change of mind is
    // withdrawn from the count it was added to.
    QString getTallyText() const { return tallyText; }
    double numericValue() const { return value; }
    int getIndex() const { return index; }
    bool isShown() const { return shown; }
    QMap<QString, QString> getAttributes() const { return attributes; }
    // Without a copy, for a look at whether two records share one map.
    const QMap<QString, QString> &attributeMap() const { return attributes; }

    // The counted text moves to the previous one, then text becomes it.
    void setAnswer(const QString &text);
    // The shown text only (a histogram's bin key); the counted one stays.
    void setShownAnswer(const QString &text);
    void setAttribute(const QString &key, const QString &value);
    void setAttributes(const QMap<QString, QString> &map) { attributes = map; }
    bool hasAttributeValue(const QString &key, const QString &value) const;
    void setIndex(int bin, bool shownInHistogram)
    {
        index = bin;
        shown = shownInHistogram;
    }
    // Shown in a histogram bin under its key, as setIndex(bin, true) with
    // setShownAnswer(key); nothing to write when the last recount left it so.
    // Inline: the histogram calls it for every answer at every redraw.
    void showInBin(int bin, const QString &key)
    {
        if (showsBin(bin, key))
            return;
        index = bin;
        shown = true;
        // Moved, not copied: one reference count change less per answer.
        previousCountedText = std::move(countedText);
        countedText = key;
    }
    // Whether the last two recounts left the record in this bin under this
    // very key object: the histogram hands out the same key objects while
    // its edges stay, so after the second recount of an unchanged answer
    // both texts share it.
    bool showsBin(int bin, const QString &key) const
    {
        return index == bin && shown && countedText.isSharedWith(key) &&
               previousCountedText.isSharedWith(key);
    }
    // As showInBin without its test, and with no reference count touched:
    // key (a reference of its own) is moved in, and the text given up comes
    // back to the caller, who releases it. The histogram counts its keys'
    // references in bulk this way, not twice per record.
    QString takeBin(int bin, QString &&key)
    {
        index = bin;
        shown = true;
        QString givenUp(std::move(previousCountedText));
        previousCountedText.swap(countedText);
        countedText.swap(key);
        return givenUp;
    }
    // The record as a new vote of the same remote makes it: no previous
    // counted text, no bin. Reusing the object spares the vote path the
    // remote ID's copy and an allocation.
    void renew(QString newAnswer, QString newCountedText, double newValue,
               QMap<QString, QString> newAttributes);

private:
    QMap<QString, QString> attributes;
    QString clickerID;
    QString answer;
    QString countedText;
    QString previousCountedText;
    QString tallyText;
    double value;
    int index = -1;
    bool shown = false;
};
