#pragma once
// The JSON text form of saved records, shared by both record stores.
//
// A record type lists its members, in declaration order, with
//     static void DescribeRecord(RecordFields<T>& r) { r.Field("coins", &T::coins); ... }
// Members may be int, bool, std::string, other described records and std::vector of any of these (lists
// of lists included). A record is written as one compact JSON object, members in the listed order; a bare
// int or a list is written as the JSON value alone (5 is the text 5).
//
// Reading starts from the type's default constructor: members the text lacks keep those defaults and
// members the record does not have are ignored. A text that is not JSON, or holds a member of the wrong
// kind, does not read as the record (RecordFromText gives none and says why).
#include <climits>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

using RecordJson = nlohmann::ordered_json;

struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class T>
class RecordFields;

template <class T>
concept DescribedRecord = requires(RecordFields<T>& f) { T::DescribeRecord(f); };

template <class T>
void WriteRecordJson(RecordJson& out, const T& value);
template <class T>
void ReadRecordJson(const RecordJson& in, T& value);  // throws RecordError

template <class T>
class RecordFields {
public:
    template <class M>
    void Field(std::string name, M T::*member) {
        mFields.push_back({std::move(name),
                           [member](RecordJson& out, const T& r) { WriteRecordJson(out, r.*member); },
                           [member](const RecordJson& in, T& r) { ReadRecordJson(in, r.*member); }});
    }

    struct Entry {
        std::string name;
        std::function<void(RecordJson&, const T&)> write;
        std::function<void(const RecordJson&, T&)> read;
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

template <class T>
void ReadRecordJson(const RecordJson& in, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!in.is_boolean()) throw RecordError("expected true or false, found " + in.dump());
        value = in.get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        if (in.is_number_integer()) {
            const bool fits = in.is_number_unsigned() ? in.get<unsigned long long>() <= INT_MAX
                                                      : in.get<long long>() >= INT_MIN && in.get<long long>() <= INT_MAX;
            if (fits) {
                value = static_cast<int>(in.get<long long>());
                return;
            }
        }
        throw RecordError("expected an integer, found " + in.dump());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!in.is_string()) throw RecordError("expected a string, found " + in.dump());
        value = in.get<std::string>();
    } else if constexpr (IsRecordVector<T>::value) {
        if (!in.is_array()) throw RecordError("expected a list, found " + in.dump().substr(0, 40));
        T items;
        items.reserve(in.size());
        for (const auto& j : in) {
            typename T::value_type item{};
            ReadRecordJson(j, item);
            items.push_back(std::move(item));
        }
        value = std::move(items);
    } else {
        static_assert(DescribedRecord<T>, "record members are int, bool, std::string, records or vectors");
        if (!in.is_object()) throw RecordError("expected an object, found " + in.dump().substr(0, 40));
        for (const auto& f : RecordFields<T>::Of().Entries()) {
            auto it = in.find(f.name);
            if (it == in.end()) continue;  // written by a build that did not have this member
            try {
                f.read(*it, value);
            } catch (const RecordError& e) {
                throw RecordError("member \"" + f.name + "\": " + e.what());
            }
        }
    }
}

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

// The record read from `text`; none (and `error` set) if the text does not read as a T.
template <class T>
std::optional<T> RecordFromText(std::string_view text, std::string* error = nullptr) {
    try {
        const RecordJson j = RecordJson::parse(text);
        T value{};
        ReadRecordJson(j, value);
        return value;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

namespace save_records {

// Suffix of the key under which a damaged record text is kept.
inline constexpr std::string_view kDamagedSuffix = ".corrupt";

// The text under `key`; none when the key is absent or its text is empty.
std::optional<std::string> ReadText(std::string_view key);
// Writes and commits the text; false if the preference store refused it (logged by the store).
bool WriteText(std::string_view key, std::string_view text);
// Keeps a text that does not read as its record under key + ".corrupt" and logs one line, so that the
// store can start from its defaults without losing what was there.
void SetAsideDamaged(std::string_view key, const std::string& text, const std::string& reason);

// The record under `key`: none when absent or empty, and none (the text set aside) when damaged.
template <class T>
std::optional<T> Load(std::string_view key) {
    std::optional<std::string> text = ReadText(key);
    if (!text) return std::nullopt;
    std::string error;
    std::optional<T> value = RecordFromText<T>(*text, &error);
    if (!value) SetAsideDamaged(key, *text, error);
    return value;
}

}  // namespace save_records
