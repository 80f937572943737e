#pragma once
// The JSON text form of saved records, shared by both record stores.
//
// A record type lists its members, in declaration order, with
//     static void DescribeRecord(RecordFields<T>& r) { r.Field("coins", &T::coins); ... }
// Members may be int, bool, std::string, other described records and std::vector of any of these (lists
// of lists included). A record is written as one compact JSON object, members in the listed order; a bare
// int or a list is written as the JSON value alone (5 is the text 5).
//
// Reading starts from the type's default constructor and goes member by member and entry by entry:
// members the text lacks keep those defaults, members the record does not have are ignored, and a member
// or list entry of the wrong kind keeps its default (an integer out of range takes the nearest int). Each
// such repair is noted. Only a text that is not JSON (or nests deeper than any record does), or whose top
// level is of the wrong kind, does not read as the record at all.
#include <climits>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/PrefStore.h"

using RecordJson = nlohmann::ordered_json;

struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Deepest nesting of arrays and objects a record text may have; ours nest four deep at most.
inline constexpr int kRecordMaxDepth = 32;

// What reading a record had to mend, one line per member or entry ("member \"coins\": ...").
struct RecordRepairs {
    std::vector<std::string> notes;
    std::string path;  // where the reader is, e.g. member "mode_levels" entry 3

    void Note(const std::string& what) {
        // A badly damaged list could note thousands of entries; the first few tell the story.
        if (notes.size() < 8)
            notes.push_back((path.empty() ? std::string() : path + ": ") + what);
        else if (notes.size() == 8)
            notes.push_back("...");
    }
    bool empty() const { return notes.empty(); }
    std::string Joined() const {
        std::string out;
        for (const std::string& n : notes) out += (out.empty() ? "" : "; ") + n;
        return out;
    }
};

// The kind of a JSON value in words; values are never quoted in logs (they may be huge or private).
inline std::string RecordJsonKind(const RecordJson& j) {
    switch (j.type()) {
        case RecordJson::value_t::null: return "null";
        case RecordJson::value_t::boolean: return "true or false";
        case RecordJson::value_t::number_integer:
        case RecordJson::value_t::number_unsigned: return "an integer";
        case RecordJson::value_t::number_float: return "a fractional number";
        case RecordJson::value_t::string: return "a string";
        case RecordJson::value_t::array: return "a list";
        case RecordJson::value_t::object: return "an object";
        default: return "a value of another kind";
    }
}

template <class T>
class RecordFields;

template <class T>
concept DescribedRecord = requires(RecordFields<T>& f) { T::DescribeRecord(f); };

template <class T>
void WriteRecordJson(RecordJson& out, const T& value);
// Reads `in` into `value`, which holds its default; what does not fit is noted in `repairs` and left.
template <class T>
void ReadRecordJson(const RecordJson& in, T& value, RecordRepairs& repairs);

template <class T>
class RecordFields {
public:
    template <class M>
    void Field(std::string name, M T::*member) {
        mFields.push_back(
            {std::move(name), [member](RecordJson& out, const T& r) { WriteRecordJson(out, r.*member); },
             [member](const RecordJson& in, T& r, RecordRepairs& repairs) { ReadRecordJson(in, r.*member, repairs); }});
    }

    struct Entry {
        std::string name;
        std::function<void(RecordJson&, const T&)> write;
        std::function<void(const RecordJson&, T&, RecordRepairs&)> read;
    };
    const std::vector<Entry>& Entries() const { return mFields; }

    static const RecordFields& Of() {
        static const RecordFields fields = [] {
            RecordFields f;
            T::DescribeRecord(f);
            return f;
        }();
        return fields;
    }

private:
    std::vector<Entry> mFields;
};

template <class T>
struct IsRecordVector : std::false_type {};
template <class U, class A>
struct IsRecordVector<std::vector<U, A>> : std::true_type {};

template <class T>
void WriteRecordJson(RecordJson& out, const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::string>) {
        out = value;
    } else if constexpr (IsRecordVector<T>::value) {
        out = RecordJson::array();
        for (const auto& item : value) {
            RecordJson j;
            WriteRecordJson(j, item);
            out.push_back(std::move(j));
        }
    } else {
        static_assert(DescribedRecord<T>, "record members are int, bool, std::string, records or vectors");
        out = RecordJson::object();
        for (const auto& f : RecordFields<T>::Of().Entries()) f.write(out[f.name], value);
    }
}

// The JSON kind a T is written as, in words.
template <class T>
constexpr const char* RecordExpectedKind() {
    if constexpr (std::is_same_v<T, bool>) return "true or false";
    else if constexpr (std::is_same_v<T, int>) return "an integer";
    else if constexpr (std::is_same_v<T, std::string>) return "a string";
    else if constexpr (IsRecordVector<T>::value) return "a list";
    else return "an object";
}

// True when `in` is of the JSON kind a T is read from (an integer of any size counts for int).
template <class T>
bool RecordKindFits(const RecordJson& in) {
    if constexpr (std::is_same_v<T, bool>) return in.is_boolean();
    else if constexpr (std::is_same_v<T, int>) return in.is_number_integer();
    else if constexpr (std::is_same_v<T, std::string>) return in.is_string();
    else if constexpr (IsRecordVector<T>::value) return in.is_array();
    else return in.is_object();
}

template <class T>
void ReadRecordJson(const RecordJson& in, T& value, RecordRepairs& repairs) {
    if (!RecordKindFits<T>(in)) {
        repairs.Note(std::string("expected ") + RecordExpectedKind<T>() + ", found " + RecordJsonKind(in) +
                     "; kept the default");
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        value = in.get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        if (in.is_number_unsigned()) {
            const unsigned long long u = in.get<unsigned long long>();
            value = u > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(u);
            if (u > static_cast<unsigned long long>(INT_MAX)) repairs.Note("integer above the largest int; kept the largest");
        } else {
            const long long v = in.get<long long>();
            value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
            if (v > INT_MAX || v < INT_MIN) repairs.Note("integer outside the int range; kept the nearest int");
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = in.get<std::string>();
    } else if constexpr (IsRecordVector<T>::value) {
        T items;
        items.reserve(in.size());
        const std::string outer = repairs.path;
        size_t index = 0;
        for (const auto& j : in) {
            typename T::value_type item{};
            repairs.path = outer + (outer.empty() ? "" : " ") + "entry " + std::to_string(index++);
            ReadRecordJson(j, item, repairs);
            items.push_back(std::move(item));
        }
        repairs.path = outer;
        value = std::move(items);
    } else {
        static_assert(DescribedRecord<T>, "record members are int, bool, std::string, records or vectors");
        const std::string outer = repairs.path;
        for (const auto& f : RecordFields<T>::Of().Entries()) {
            auto it = in.find(f.name);
            if (it == in.end()) continue;  // written by a build that did not have this member
            repairs.path = outer + (outer.empty() ? "" : " ") + "member \"" + f.name + "\"";
            f.read(*it, value, repairs);
        }
        repairs.path = outer;
    }
}

// True when `text` nests arrays and objects no deeper than `limit` (brackets inside strings not counted).
bool RecordTextDepthWithin(std::string_view text, int limit = kRecordMaxDepth);

// The compact text of a record; none (and `error` set) if it cannot be written, e.g. a string member
// that is not valid UTF-8.
template <class T>
std::optional<std::string> RecordToText(const T& value, std::string* error = nullptr) {
    try {
        RecordJson j;
        WriteRecordJson(j, value);
        return j.dump();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

// The record read from `text`, members and entries of the wrong kind mended (noted in `repairs`); none
// (and `error` set) if the text is not JSON, nests too deep, or its top level is of the wrong kind.
template <class T>
std::optional<T> RecordFromText(std::string_view text, std::string* error = nullptr,
                                RecordRepairs* repairs = nullptr) {
    if (!RecordTextDepthWithin(text)) {
        if (error) *error = "nested deeper than " + std::to_string(kRecordMaxDepth) + " levels";
        return std::nullopt;
    }
    RecordJson j;
    try {
        j = RecordJson::parse(text);
    } catch (const RecordJson::exception& e) {
        // The parser's message may quote the text; keep only where it went wrong.
        if (error) *error = "not JSON (" + std::string(e.what()).substr(0, 120) + ")";
        return std::nullopt;
    }
    if (!RecordKindFits<T>(j)) {
        if (error) *error = std::string("expected ") + RecordExpectedKind<T>() + ", found " + RecordJsonKind(j);
        return std::nullopt;
    }
    RecordRepairs local;
    T value{};
    ReadRecordJson(j, value, repairs ? *repairs : local);
    return value;
}

// Every record saved while one is alive lands in one commit when it ends: a payment and what it buys
// are on disk together or not at all. Nested ones join the outermost.
//
//   { RecordBatch pay; user->ReduceUserCoins(price); themes->SetDataTheme(id, DataTheme::InUse); }
class RecordBatch {
public:
    RecordBatch();
    RecordBatch(const RecordBatch&) = delete;
    RecordBatch& operator=(const RecordBatch&) = delete;
    // Commits now; true once the saves are on disk (or joined to an outer batch).
    bool Commit() { return mBatch.Commit(); }

private:
    engine::PrefStore::Batch mBatch;
};

namespace save_records {

// Suffix of the keys under which a damaged record text is kept: key + ".corrupt" holds the first one,
// key + ".corrupt.2" up to ".corrupt.<kKeptDamaged>" the later ones (the oldest of those dropped first).
inline constexpr std::string_view kDamagedSuffix = ".corrupt";
inline constexpr int kKeptDamaged = 5;

// The text under `key`; none when the key is absent or its text is empty.
std::optional<std::string> ReadText(std::string_view key);
// Writes and commits the text; false if the preference store refused it (logged by the store).
bool WriteText(std::string_view key, std::string_view text);
// Keeps a text that does not read as its record under a key of its own (see kDamagedSuffix) and logs one
// line, so that the store can start from its defaults without losing what was there. Returns the key used
// (empty if none could be written). A text already kept is not kept twice.
std::string KeepDamagedText(std::string_view key, const std::string& text);
void SetAsideDamaged(std::string_view key, const std::string& text, const std::string& reason);
// A text that read as its record only after repairs: the original is kept aside, the mended text written
// back (so the repair is made, and logged, once) and one line logged.
void NoteRepaired(std::string_view key, const std::string& text, const std::string& mended,
                  const RecordRepairs& repairs);

// The record under `key`: none when absent or empty, and none (the text set aside) when damaged.
template <class T>
std::optional<T> Load(std::string_view key) {
    std::optional<std::string> text = ReadText(key);
    if (!text) return std::nullopt;
    std::string error;
    RecordRepairs repairs;
    std::optional<T> value = RecordFromText<T>(*text, &error, &repairs);
    if (!value) {
        SetAsideDamaged(key, *text, error);
    } else if (!repairs.empty()) {
        NoteRepaired(key, *text, RecordToText(*value).value_or(std::string()), repairs);
    }
    return value;
}

}  // namespace save_records
