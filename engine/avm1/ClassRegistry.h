#pragma once

#include <string>
#include <string_view>

namespace vdn::avm1 {

class FunctionObject;
class Value;
class Vm;

// Object.registerClass links a symbol's linkage name to a class: clips of
// that symbol are made as instances of it, and AMF writes its objects under
// that name. Flash Player keeps the links that SWF 6 and earlier code makes
// apart from those of SWF 7 and later code, and each kind compares names as
// its version does (letter case counts from SWF 7 on): a movie of one kind
// does not see the links of a movie of the other, even when one is loaded
// into the other.

// Links the name to the class (a value that is no function unlinks it), in
// the links of the running code's kind.
void linkClass(Vm& vm, std::string_view linkageName, const Value& linkedClass);
// The class linked to the name among the links of the kind that compares
// names as `caseSensitive` says; null for none.
[[nodiscard]] FunctionObject* linkedClass(Vm& vm, std::string_view linkageName, bool caseSensitive);
// The name the running code's kind last linked this class under; "" for none.
[[nodiscard]] std::string linkageNameOf(Vm& vm, const Value& linkedClass);

} // namespace vdn::avm1
