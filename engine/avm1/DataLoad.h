#pragma once

#include "engine/avm1/Value.h"
#include "engine/core/ResourceLoader.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdn::avm1 {

class Object;
class Vm;

// What LoadVars and XML share: a load of text into a script object. The
// object counts _bytesLoaded from 0 and has loaded = false while it waits;
// the answer sets both byte counts and calls its onData with the text, or
// with undefined when the load failed. Returns false when the VM has no
// loader or the URL may not be loaded.
bool loadText(Vm& vm, Object* target, core::ResourceRequest request);

// Whether an object's form takes the display objects among its values: a
// LoadVars sends whatever it holds; a timeline's children are not its
// variables.
enum class DisplayObjects { Sent, Left };

// The object's own and inherited enumerable properties as form data
// (a=1&b=two%20words), the most recently added first as for..in visits them.
[[nodiscard]] std::string formOf(Vm& vm, Object* source, DisplayObjects displayObjects);

// Sends the form as the request's method does: the body of a POST, or the
// query of a GET after the URL's own. An empty form adds nothing.
void attachForm(core::ResourceRequest& request, const std::string& form);
[[nodiscard]] std::string withQuery(const std::string& url, const std::string& form);

// The headers addRequestHeader gave the object, as name and value pairs.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> requestHeaders(Vm& vm, Object* self);

// load(url), the same method on both classes.
Value loadInto(Vm& vm, Object* self, std::span<const Value> args);

// The default onData of both: the text goes to the object's `parser`
// method (decode, parseXML) and loaded becomes true, then onLoad hears
// whether it came.
void receiveText(Vm& vm, Object* self, const Value& text, std::string_view parser);

// What both prototypes have alike: load, their onData, an empty onLoad,
// getBytesLoaded and getBytesTotal (the counts the load keeps),
// addRequestHeader and the contentType of what they send.
void defineDataLoadMethods(Vm& vm, Object* prototype, Value (*onData)(Vm&, Object*, std::span<const Value>));

// The text of a loaded file (LoadVars, XML, loadVariables). A byte-order
// mark chooses UTF-8 or UTF-16 and goes. Without one:
// - SWF 5 and earlier: the system's code page, byte for byte, as Flash
//   Player 5 held all text (Windows-1252 on a Western system, where a
//   UTF-8 file reads as its bytes' letters);
// - SWF 6 on: UTF-8; a file that is not valid UTF-8 was saved in some code
//   page and is read in the system's, as the movie's SWF 5 strings are;
// - SWF 6 on with System.useCodepage: "the traditional code page of the
//   operating system", which this player does not have; UTF-8 when valid,
//   else a page guessed from the bytes (Vm::guessedTextDecoder), so that a
//   Latin-1 file and a Shift-JIS file both read as they were written.
[[nodiscard]] std::string textOfLoad(Vm& vm, const std::vector<std::uint8_t>& bytes);

// The method argument of send, sendAndLoad and the load actions: "POST" in
// any letter case posts, anything else gets.
[[nodiscard]] core::ResourceRequest::Method requestMethod(Vm& vm, const Value& method);

} // namespace vdn::avm1
