/*
 * Runs a table of faulty documents through AssetReader, once under each notation, and compares the
 * complete error text. For a row, the JSON text is parsed once, ErrorOf builds a reader over it,
 * the row's lambda does its reads, and Finish closes the reader. Finish has to come last, because
 * it reports members that no read has asked for. An empty expected text means that the reads and
 * Finish must pass without an error.
 */
#include "platform/engine/AssetReader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

using engine::AssetError;
using engine::AssetReader;
using Json = nlohmann::json;
using Notation = AssetReader::Notation;

namespace {

// The message of the AssetError the read throws, or "" when it throws none.
std::string ErrorOf(const Json& document, Notation notation, const std::function<void(AssetReader&)>& read) {
    try {
        // Construction is inside the try along with Finish, because the row for a document that is
        // not an object reads nothing and still expects an error.
        AssetReader reader(document, "a.json", notation);
        read(reader);
        // The unknown member row depends on this call: its only read, of "t", succeeds, and "u/v"
        // is noticed only once reading is over.
        reader.Finish();
    } catch (const AssetError& e) {
        return e.what();
    }
    // Reached by the null member row under member paths: the null "b" counts as absent, Bool takes
    // its default, and Finish does not complain about it.
    return "";
}

}  // namespace

// The same faults under each notation: the places and the values in the messages differ, and
// null is a value under pointers but a left-out member under member paths.
TEST(AssetReader, EachNotationNamesPlacesAndValuesItsWay) {
    struct Case {
        const char* name;
        const char* document;
        std::function<void(AssetReader&)> read;
        const char* pointerError;
        const char* memberPathError;
    };
    // The value 1e39 is a valid double but lies beyond the largest float, about 3.4e38, so the
    // reader has to check the range when it narrows. In a JSON pointer a slash separates steps, so
    // the member "u/v" is written as u~1v, while the member path leaves it as it is. For a bad
    // vector element the pointer leads to the element, /v/1, and the member path names the vector
    // and prints it whole.
    const Case cases[] = {
        {"not an object", "[1]", [](AssetReader&) {}, "Asset a.json: /: expected an object, found an array",
         "Asset a.json: expected an object, found array"},
        {"element not an object", R"({"list": [{}, 3]})", [](AssetReader& r) { r.Objects("list"); },
         "Asset a.json: /list/1: expected an object, found 3", "Asset a.json: list[1]: expected an object, found number"},
        {"array expected", R"({"list": {"a": 1}})", [](AssetReader& r) { r.Objects("list"); },
         "Asset a.json: /list: expected an array, found an object",
         "Asset a.json: list: expected an array, found object"},
        {"nested member", R"({"o": {"n": true}})", [](AssetReader& r) { r.Object("o").Number("n"); },
         "Asset a.json: /o/n: expected a number, found true", "Asset a.json: o.n: expected a number, found true"},
        {"whole number out of range", R"({"n": 7})", [](AssetReader& r) { r.Int("n", 0, 0, 5); },
         "Asset a.json: /n: expected a whole number from 0 to 5, found 7", "Asset a.json: n: 7 is outside 0 .. 5"},
        {"number beyond a float", R"({"n": 1e39})", [](AssetReader& r) { r.Number("n", 0.0f); },
         "Asset a.json: /n: expected a finite number, found 1e+39", "Asset a.json: n: 1e+39 is not a finite float"},
        {"text expected", R"({"t": [1, 2]})", [](AssetReader& r) { r.Text("t", ""); },
         "Asset a.json: /t: expected a text, found an array", "Asset a.json: t: expected a text, found [1,2]"},
        {"bad vector element", R"({"v": [1, "2", 3]})", [](AssetReader& r) { r.Vec3("v"); },
         "Asset a.json: /v/1: expected a number, found \"2\"",
         "Asset a.json: v: expected an array of 3 numbers, found [1,\"2\",3]"},
        {"vector element beyond a float", R"({"v": [1, 1e39]})", [](AssetReader& r) { r.Vec2("v"); },
         "Asset a.json: /v/1: expected a finite number, found 1e+39",
         "Asset a.json: v: expected an array of 2 numbers, found [1,1e+39]"},
        {"null member", R"({"b": null})", [](AssetReader& r) { r.Bool("b", false); },
         "Asset a.json: /b: expected true or false, found null", ""},
        {"null required member", R"({"t": null})", [](AssetReader& r) { r.RequiredText("t"); },
         "Asset a.json: /t: expected a text, found null", "Asset a.json: t: is required"},
        {"unknown member", R"({"t": "x", "u/v": 1})", [](AssetReader& r) { r.Text("t", ""); },
         "Asset a.json: /u~1v: is not a known member", "Asset a.json: u/v: is not a known member"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed outside ErrorOf, so a mistake in a row's JSON ends the test with the parser's
        // exception and is not mistaken for a reader error.
        const Json document = Json::parse(c.document);
        EXPECT_EQ(ErrorOf(document, Notation::JsonPointer, c.read), c.pointerError);
        EXPECT_EQ(ErrorOf(document, Notation::MemberPath, c.read), c.memberPathError);
    }
}
