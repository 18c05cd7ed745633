#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// Equal texts, compared in place without a library call: answers are short
// and mostly differ in their size or first character.
template <typename Char> bool sameCharacters(const Char *x, const Char *y, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}
inline bool sameAnswerText(const QString &a, const QString &b)
{
    return a.size() == b.size() && sameCharacters(a.constData(), b.constData(), std::size_t(a.size()));
}
inline bool sameAnswerText(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && sameCharacters(a.data(), b.data(), a.size());
}

// A map from the answer texts of one question to a value. Most remotes give
// one of a few answers, so a short list searched in order finds nearly all
// of them without hashing (a copy of a text is recognised by its memory);
// past `listed` distinct texts the rest go to a hash table.
template <typename Text, typename Value, std::size_t listed = 8> class FewTexts
{
public:
    // The texts and values stay in place as more are added.
    FewTexts() { few.reserve(listed); }

    Value &operator[](const Text &text) { return entry(text).second; }

    // The text as held (the first copy given of it) and its value, value
    // initialised when the text is new.
    std::pair<const Text &, Value &> entry(const Text &text)
    {
        for (auto &known : few) {
            if (sameMemory(known.first, text))
                return {known.first, known.second};
        }
        if constexpr (std::is_same_v<Text, QString>) {
            for (auto &known : few) {
                if (sameText(known.first, text))
                    return {known.first, known.second};
            }
        }
        if (few.size() < listed) {
            few.emplace_back(text, Value());
            return {few.back().first, few.back().second};
        }
        auto &known = *many.try_emplace(text).first;
        return {known.first, known.second};
    }

    // f(text, value) for every text once, in no particular order.
    template <typename F> void forEach(F &&f) const
    {
        for (const auto &entry : few)
            f(entry.first, entry.second);
        for (const auto &entry : many)
            f(entry.first, entry.second);
    }

private:
    struct Hash
    {
        std::size_t operator()(const QString &text) const { return qHash(text); }
        std::size_t operator()(const std::string &text) const { return std::hash<std::string>()(text); }
    };
    static bool sameMemory(const QString &a, const QString &b) { return a.isSharedWith(b); }
    static bool sameText(const QString &a, const QString &b) { return sameAnswerText(a, b); }
    // Short texts are compared in place.
    static bool sameMemory(const std::string &a, const std::string &b) { return sameAnswerText(a, b); }

    std::vector<std::pair<Text, Value>> few;
    std::unordered_map<Text, Value, Hash> many;
};
