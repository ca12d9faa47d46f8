// E4X in the ActionScript 3 machine: XML and XMLList values, QName, and the
// hooks the machine's property access, operators and opcodes call when a value
// is XML. A node is an Object of kind kXml whose XmlData holds its name, value,
// attributes and children as Objects too, so `x.a[0] === x.a[0]` holds and the
// collector sees the whole tree through MarkXml.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {

// A name as E4X matches it: any or one local name, any or one of some URIs.
struct XmlName {
    std::string local;
    std::vector<std::string> uris;
    bool anyName = false, anyNs = false, attribute = false;
    bool Matches(const std::string& uri, const std::string& localName) const;
};

struct XmlNsDecl {
    std::string prefix;
    std::string uri;
    bool hasPrefix = true;  // false: a namespace whose prefix is not known
};

struct XmlData {
    enum Kind : std::uint8_t { kElement, kText, kComment, kInstruction, kAttribute, kList, kQName };
    Kind kind = kElement;
    // Elements, attributes and instructions (target in local); QNames (uri unknown: anyNs).
    std::string uri, local, prefix;
    bool hasPrefix = false, anyNs = false;
    bool cdata = false;  // text written as a CDATA section, and printed as one
    std::string value;  // text, comment, instruction and attribute values
    std::vector<Object*> attributes, children;
    std::vector<XmlNsDecl> decls;  // namespaces the element declares
    Object* parent = nullptr;
    // Lists: their items, and where an assignment past the end appends.
    std::vector<Object*> items;
    Object* target = nullptr;
    XmlName targetName;
    bool hasTargetName = false;
};

bool IsXml(const Value& v);
bool IsXmlList(const Value& v);
bool IsXmlValue(const Value& v);  // either

// Property access on XML values (machine.cpp calls these first for them).
Value XmlGetProperty(Machine& m, Object* o, const Name& name);
void XmlSetProperty(Machine& m, Object* o, const Name& name, const Value& value);
bool XmlHasProperty(Machine& m, Object* o, const Name& name);
bool XmlDeleteProperty(Machine& m, Object* o, const Name& name);
Value XmlCallProperty(Machine& m, Object* o, const Name& name, std::vector<Value>& args);
Value XmlDescendants(Machine& m, const Value& object, const Name& name);
// for-in and for-each: an XML value is a list of itself.
std::size_t XmlIterCount(Object* o);
Value XmlIterValue(Machine& m, Object* o, std::size_t i);
// Operators: == between XML values or with one, and + of two.
bool XmlLooseEquals(Machine& m, const Value& a, const Value& b);
// == when either side is XML or both are QNames: true with the answer in result, else false.
bool XmlTryLooseEquals(Machine& m, const Value& a, const Value& b, bool& result);
Value XmlConcat(Machine& m, const Value& a, const Value& b);
// `coerce` to XML or XMLList; false when k is neither.
bool XmlCoerce(Machine& m, const Value& v, Klass* k, Value& out);
// Markup escapes of element text and attribute values, as the printer writes them.
std::string EscapeText(const std::string& s);
std::string EscapeAttr(const std::string& s);
std::string XmlEscapeElement(Machine& m, const Value& v);
std::string XmlEscapeAttribute(Machine& m, const Value& v);
void XmlCheckFilter(Machine& m, const Value& v);
void XmlSetDefaultNamespace(Machine& m, const Value& ns);
// A QName given as a runtime name: its URI (unless any) and local name.
bool XmlQNameParts(const Value& v, std::string& uri, std::string& local, bool& anyNs);
template <class F>
void MarkXml(const XmlData& d, F mark) {
    for (Object* o : d.attributes) mark(o);
    for (Object* o : d.children) mark(o);
    for (Object* o : d.items) mark(o);
    if (d.parent) mark(d.parent);
    if (d.target) mark(d.target);
}

void InstallXml(Machine& m);  // lib_xml.cpp

}  // namespace vorlane::swf::avm2

namespace vorlane::swf::avm2 {

// The settings of the XML class and the classes E4X makes values of.
struct XmlState {
    bool ignoreComments = true, ignoreProcessingInstructions = true, ignoreWhitespace = true, prettyPrinting = true;
    int prettyIndent = 2;
    std::string defaultNamespace;
    Klass *xmlClass = nullptr, *listClass = nullptr, *qnameClass = nullptr;
};

// Shared by the parser, the printer and the library.
XmlState& Xml(Machine& m);
XmlData& Data(Object* o);
Object* NewXmlNode(Machine& m, XmlData::Kind kind);
Object* NewXmlList(Machine& m, Object* target = nullptr);
// Parses text as the content of an element in the default namespace; the element holds the nodes.
Object* ParseXmlContent(Machine& m, const std::string& text);
std::string XmlToXmlString(Machine& m, Object* o);  // an XML or a list
std::string XmlToString(Machine& m, Object* o);     // an XML or a list
bool XmlHasSimpleContent(Object* o);
Object* XmlDeepCopy(Machine& m, Object* o, int depth = 0);
// Nesting past this ends the operation with the machine's stack overflow error, as deep recursion does.
inline constexpr int kMaxXmlDepth = 1000;
void CheckXmlDepth(Machine& m, int depth);
// The nodes a value stands for among children: XML itself, a list's items, else a text node.
std::vector<Object*> XmlNodesOf(Machine& m, const Value& v);
// Puts nodes among an element's children at index, replacing `replace` there. A node already elsewhere
// moves (newer movies) or stays there too (older ones).
void XmlSplice(Machine& m, Object* parent, std::size_t index, std::size_t replace, const std::vector<Object*>& nodes);
Object* XmlGetNamed(Machine& m, Object* o, const XmlName& n);  // children or attributes by name
Object* XmlDescendantsOf(Machine& m, Object* o, const XmlName& n);

}  // namespace vorlane::swf::avm2
