// XML and XMLNode: a document is parsed into plain objects whose links
// (childNodes, firstChild, parentNode, siblings) are ordinary properties, so
// scripts read them as members and the heap's sweep sees them. Parsing is
// bounded in nesting and by the heap's ceiling; the text it reads is already
// bounded by the string caps.
//
// SharedObject.getLocal: kept in memory for as long as the movie plays.
#include <algorithm>
#include <cctype>
#include <tuple>

#include "runtime/avm1_natives.h"
#include "runtime/player_instance.h"
#include "runtime/text/text_layout.h"

namespace vorlane::swf {
namespace {

// Turns XML text into linked node objects and back, and keeps shared objects by name. InitXml must
// run first, since it makes the prototypes that new nodes and shared objects take. XmlMethod then
// serves the native calls: loading hands the text to onData, which parses it and calls onLoad,
// while toString walks the same properties the parser wrote. A node's childNodes array is the
// master copy of the tree's shape, and the parent, sibling and first/last links are derived from
// it. This limit bounds the parser's stack of open elements, the writer's recursion and, times
// four, the ancestor walk of appendChild.
constexpr int kMaxXmlNesting = 256;

// A missing argument reads as undefined, so the cases below can ask for an argument without
// checking the count first.
Value Arg(const std::vector<Value>& args, std::size_t i) { return i < args.size() ? args[i] : Value::Undefined(); }

// &lt; &gt; &amp; &quot; &apos; and numeric references; anything else stays as written.
std::string DecodeEntities(const std::string& in) {
    // A single pass: decoded text is never scanned again, so "&amp;lt;" gives "&lt;" and not "<".
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '&') {
            out.push_back(in[i]);
            continue;
        }
        std::size_t semi = in.find(';', i);
        // The semicolon must come within ten characters of the ampersand. "&#x10FFFF;" has it at
        // nine and fits, while a bare ampersand in a long sentence does not swallow text up to
        // some distant semicolon.
        if (semi == std::string::npos || semi - i > 10) {
            out.push_back('&');
            continue;
        }
        const std::string decoded = EntityText(in.substr(i + 1, semi - i - 1), false);
        if (decoded.empty()) {
            // Only the ampersand is copied and the scan goes on at the next character, so a real
            // reference just after a stray ampersand is still found.
            out.push_back('&');
            continue;
        }
        out += decoded;
        // Steps to the semicolon; the loop's own increment then moves past it.
        i = semi;
    }
    return out;
}

// Serves both node text and attribute values. XmlText puts attribute values in double quotes, so a
// raw quote there would end the value early. Each input character is replaced once, so the
// ampersands written here are not escaped again.
std::string EncodeEntities(const std::string& in) {
    std::string out;
    for (char c : in) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// A fixed set of four characters, independent of the locale, and fine for negative char values,
// which std::isspace does not accept without a cast.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

namespace {

using M = BuiltIn;
// Documents get these too, because the XML prototype inherits from the XMLNode one.
constexpr BuiltIn kXmlNodeProtoMembers[] = {
    M::Method("appendChild", kNativeXmlAppendChild), M::Method("hasChildNodes", kNativeXmlHasChildNodes),
    M::Method("removeNode", kNativeXmlRemoveNode), M::Method("toString", kNativeXmlToString)};
constexpr BuiltIn kXmlProtoMembers[] = {
    M::Method("parseXML", kNativeXmlParse), M::Method("load", kNativeXmlLoad), M::Method("onData", kNativeXmlOnData),
    M::Method("createElement", kNativeXmlCreateElement), M::Method("createTextNode", kNativeXmlCreateTextNode)};
// getLocal sits on the SharedObject object itself; the table after it goes on the prototype, for
// the objects getLocal returns.
constexpr BuiltIn kSharedObjectMembers[] = {M::Method("getLocal", kNativeSharedGetLocal)};
constexpr BuiltIn kSharedObjectProtoMembers[] = {M::Method("flush", kNativeSharedFlush),
                                                 M::Method("clear", kNativeSharedClear),
                                                 M::Method("getSize", kNativeSharedGetSize)};

}  // namespace

// XML, XMLNode and SharedObject, made together when a script first names one of them.
void Player::InitXml() {
    // The order matters: xmlProto takes xmlNodeProto as its own prototype, so that one has to
    // exist first.
    xmlNodeProto = NewObject(Object::kPlain, objectProto);
    xmlProto = NewObject(Object::kPlain, xmlNodeProto);
    sharedObjectProto = NewObject(Object::kPlain, objectProto);
    if (!xmlNodeProto || !xmlProto || !sharedObjectProto) return;
    // Links each constructor and its prototype both ways, so a script can add methods through
    // XML.prototype and reach the class from a node through constructor.
    for (auto [id, name, proto] : {std::tuple{kNativeXml, "XML", xmlProto}, std::tuple{kNativeXmlNode, "XMLNode", xmlNodeProto}}) {
        Object* c = NewNative(id, name, global);
        if (!c) return;
        c->properties["prototype"] = Value::Of(proto);
        proto->properties["constructor"] = Value::Of(c);
    }
    xmlNodeProto->builtIns = kXmlNodeProtoMembers;
    xmlProto->builtIns = kXmlProtoMembers;

    // SharedObject is a plain object and not a native constructor, so its prototype link is set by
    // hand.
    Object* shared = NewObject(Object::kPlain, objectProto);
    if (!shared) return;
    global->properties["SharedObject"] = Value::Of(shared);
    shared->properties["prototype"] = Value::Of(sharedObjectProto);
    shared->builtIns = kSharedObjectMembers;
    sharedObjectProto->builtIns = kSharedObjectProtoMembers;
    // Holds every shared object by name. As a property of the prototype it stays reachable for the
    // heap's sweep. If it could not be made, getLocal finds no object here and returns null.
    if (Object* store = NewObject(Object::kPlain, nullptr)) sharedObjectProto->properties["__store"] = Value::Of(store);
}

// Makes a detached node with all its properties present, so scripts read null and not undefined
// for a missing link. Type 3 is text and keeps its string in nodeValue; type 1 is an element and
// keeps it in nodeName. A type 1 node with empty text gets a null nodeName, which is how XmlText
// tells a document from an element. Returns null if any of its three objects could not be made.
Object* Player::NewXmlNode(Object* proto, int type, const std::string& text) {
    Object* node = NewObject(Object::kPlain, proto);
    Object* attributes = NewObject(Object::kPlain, objectProto);
    Object* children = NewArray();
    if (!node || !attributes || !children) return nullptr;
    auto& p = node->properties;
    p["nodeType"] = Value::Number(type);
    p["nodeName"] = type == 1 && !text.empty() ? Value::String(text) : Value::Null();
    p["nodeValue"] = type == 3 ? Value::String(text) : Value::Null();
    p["attributes"] = Value::Of(attributes);
    p["childNodes"] = Value::Of(children);
    for (const char* link : {"parentNode", "firstChild", "lastChild", "previousSibling", "nextSibling"}) p[link] = Value::Null();
    return node;
}

// Rebuilds the links from childNodes after the array has changed. For [a, b, c] it gives b the
// siblings a and c, and the parent a as firstChild and c as lastChild. A node that has left the
// array is not touched, so whoever removes one must clear its links.
void Player::RelinkXml(Object* parent) {
    Value children = parent->properties["childNodes"];
    // childNodes is an ordinary property that a script can overwrite, so its kind is checked on
    // each use.
    if (!children.IsObject() || children.object->kind != Object::kArray) return;
    auto& e = children.object->elements;
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (!e[i].IsObject()) continue;
        auto& p = e[i].object->properties;
        p["parentNode"] = Value::Of(parent);
        p["previousSibling"] = i > 0 ? e[i - 1] : Value::Null();
        p["nextSibling"] = i + 1 < e.size() ? e[i + 1] : Value::Null();
    }
    parent->properties["firstChild"] = e.empty() ? Value::Null() : e.front();
    parent->properties["lastChild"] = e.empty() ? Value::Null() : e.back();
}

// Replaces the document's children with those read from the text and returns the status: 0 for
// success, a negative code at the first error. There is no rollback: nodes added before the error
// stay in the tree. Code -7 means a node could not be made or added.
int Player::ParseXml(Object* document, const std::string& text) {
    Object* fresh = NewArray();
    if (!fresh) return -7;
    document->properties["childNodes"] = Value::Of(fresh);
    RelinkXml(document);
    // Read once, before any text is taken, so it holds for the whole parse.
    const bool ignoreWhite = GetMember(Value::Of(document), "ignoreWhite").ToBool(movie->version);
    // The path of elements not yet closed, innermost last. The document is its first entry and is
    // never popped, so back() is always valid.
    std::vector<Object*> open{document};
    // Appends to the innermost open element and sets only the links that change. Calling RelinkXml
    // for each node would walk the whole list every time, which grows with the square of the child
    // count. The child's nextSibling is already null from NewXmlNode.
    auto add = [&](Object* child) {
        Object* parent = open.back();
        Value list = parent->properties["childNodes"];
        if (!list.IsObject() || list.object->elements.size() >= limits.maxArrayLength) return false;
        auto& e = list.object->elements;
        auto& p = child->properties;
        p["parentNode"] = Value::Of(parent);
        p["previousSibling"] = e.empty() ? Value::Null() : e.back();
        if (!e.empty()) e.back().object->properties["nextSibling"] = Value::Of(child);
        if (e.empty()) parent->properties["firstChild"] = Value::Of(child);
        parent->properties["lastChild"] = Value::Of(child);
        e.push_back(Value::Of(child));
        return true;
    };
    auto addText = [&](const std::string& raw, bool decode) {
        // The test is on the raw text, before decoding: a run of spaces is dropped, but "&#32;"
        // counts as content and makes a node. Dropping is a success, hence true.
        if (ignoreWhite && std::all_of(raw.begin(), raw.end(), IsSpace)) return true;
        Object* node = NewXmlNode(xmlNodeProto, 3, decode ? DecodeEntities(raw) : raw);
        return node && add(node);
    };
    const std::size_t n = text.size();
    std::size_t i = 0;
    // compare cuts the range at the end of the text, so a tail shorter than the mark is simply
    // unequal.
    auto startsAt = [&](const char* s) { return text.compare(i, std::char_traits<char>::length(s), s) == 0; };
    while (i < n) {
        if (text[i] != '<') {
            // With no further tag, find gives npos and min turns it into the end of the text, so
            // trailing text becomes a node too.
            std::size_t next = std::min(text.find('<', i), n);
            if (!addText(text.substr(i, next - i), true)) return -7;
            i = next;
            continue;
        }
        // The order of these tests matters: comments and CDATA also begin with "<!", so they must
        // be tried before the general declaration, and the element case takes whatever is left.
        if (startsAt("<?")) {
            std::size_t end = text.find("?>", i);
            if (end == std::string::npos) return -3;
            // Kept with its delimiters so that XmlText can write it back as it stands. A later one
            // replaces it.
            document->properties["xmlDecl"] = Value::String(text.substr(i, end + 2 - i));
            i = end + 2;
        } else if (startsAt("<!--")) {
            // The search starts after the opening four characters, so the dashes of "<!-->" cannot
            // also serve as the end. A comment leaves no node.
            std::size_t end = text.find("-->", i + 4);
            if (end == std::string::npos) return -5;
            i = end + 3;
        } else if (startsAt("<![CDATA[")) {
            std::size_t end = text.find("]]>", i + 9);
            if (end == std::string::npos) return -2;
            // CDATA bypasses addText: its content is neither decoded nor dropped when it is only
            // white space. It becomes a text node, so "<![CDATA[a<b]]>" is later written as
            // "a&lt;b".
            Object* node = NewXmlNode(xmlNodeProto, 3, text.substr(i + 9, end - i - 9));
            if (!node || !add(node)) return -7;
            i = end + 3;
        } else if (startsAt("<!")) {
            std::size_t end = text.find('>', i);
            if (end == std::string::npos) return -4;
            document->properties["docTypeDecl"] = Value::String(text.substr(i, end + 1 - i));
            i = end + 1;
        } else if (startsAt("</")) {
            std::size_t end = text.find('>', i);
            if (end == std::string::npos) return -6;
            std::string name = text.substr(i + 2, end - i - 2);
            while (!name.empty() && IsSpace(name.back())) name.pop_back();
            // Only the document is open, so there is nothing to close. This has to come before the
            // pop, which would otherwise empty the stack.
            if (open.size() == 1) return -10;
            // The end tag must name the innermost open element, in the same case: "<a><b></a>"
            // stops here with -9.
            if (Text(open.back()->properties["nodeName"]) != name) return -9;
            open.pop_back();
            i = end + 1;
        } else {
            // The name ends at white space, '>' or '/', so "<br/>" gives "br" and leaves the slash
            // for the loop below. "< a>" has an empty name and fails.
            std::size_t j = i + 1;
            while (j < n && !IsSpace(text[j]) && text[j] != '>' && text[j] != '/') ++j;
            std::string name = text.substr(i + 1, j - i - 1);
            if (name.empty()) return -6;
            Object* element = NewXmlNode(xmlNodeProto, 1, name);
            // Added before its attributes are read, so an error in them leaves the element in the
            // tree with the attributes read so far.
            if (!element || !add(element)) return -7;
            Object* attributes = element->properties["attributes"].object;
            bool closed = false, ended = false;
            while (j < n && !ended) {
                while (j < n && IsSpace(text[j])) ++j;
                if (j >= n) break;
                if (text[j] == '>') {
                    ended = true;
                    ++j;
                } else if (text[j] == '/') {
                    // A slash is accepted only directly before '>', as in "<a/>"; "<a/b>" fails.
                    if (j + 1 >= n || text[j + 1] != '>') return -6;
                    closed = ended = true;
                    j += 2;
                } else {
                    std::size_t k = j;
                    while (k < n && !IsSpace(text[k]) && text[k] != '=' && text[k] != '>' && text[k] != '/') ++k;
                    std::string attribute = text.substr(j, k - j);
                    while (k < n && IsSpace(text[k])) ++k;
                    if (attribute.empty() || k >= n || text[k] != '=') return -6;
                    ++k;
                    while (k < n && IsSpace(text[k])) ++k;
                    if (k >= n || (text[k] != '"' && text[k] != '\'')) return -6;
                    // The value ends at the same kind of quote that opened it, so it may hold the
                    // other kind, and also '>' or '/'.
                    std::size_t close = text.find(text[k], k + 1);
                    if (close == std::string::npos) return -8;
                    // A repeated attribute overwrites the earlier one.
                    if (attributes) attributes->properties[attribute] = Value::String(DecodeEntities(text.substr(k + 1, close - k - 1)));
                    j = close + 1;
                }
            }
            if (!ended) return -6;
            if (!closed) {
                // The stack counts the document too, so 256 elements can be open at once. The next
                // one is refused unless it closes itself, since that needs no place on the stack.
                if (open.size() > kMaxXmlNesting) return -6;
                open.push_back(element);
            }
            i = j;
        }
    }
    // Text that ends with elements still open, such as "<a><b></b>", gives the same code as a
    // mismatched end tag.
    return open.size() > 1 ? -9 : 0;
}

// Appends the text of a node and everything below it to out. The nesting limit also ends the
// recursion if scripts have linked nodes into a loop. The length is tested on entering a node, so
// out can pass the limit by what is already under way, and end tags of nodes begun are still
// written.
void Player::XmlText(const Value& node, std::string& out, int nesting) {
    if (!node.IsObject() || nesting > kMaxXmlNesting || out.size() > limits.maxStringLength) return;
    Object* o = node.object;
    // Uses find because operator[] would add a missing property to the node merely by reading it.
    auto property = [&](const char* name) {
        auto it = o->properties.find(name);
        return it == o->properties.end() ? Value::Undefined() : it->second;
    };
    const int version = movie->version;
    if (property("nodeType").ToNumber(version) == 3) {
        out += EncodeEntities(property("nodeValue").ToString(version));
        return;
    }
    Value name = property("nodeName");
    const bool element = name.type == Value::kString;
    if (!element) {
        // The document: its declarations, then its nodes.
        if (property("xmlDecl").type == Value::kString) out += property("xmlDecl").text;
        if (property("docTypeDecl").type == Value::kString) out += property("docTypeDecl").text;
    }
    Value children = property("childNodes");
    const bool hasChildren = children.IsObject() && !children.object->elements.empty();
    if (element) {
        out += "<" + name.text;
        Value attributes = property("attributes");
        if (attributes.IsObject())
            for (auto& [key, value] : attributes.object->properties)
                out += " " + key + "=\"" + EncodeEntities(Text(value)) + "\"";
        // An element without children is written as "<a />", even if it was read as "<a></a>".
        out += hasChildren ? ">" : " />";
    }
    if (hasChildren) {
        // Walks a copy, so a change to the array while a child is being written cannot invalidate
        // the loop.
        std::vector<Value> copy = children.object->elements;
        for (const Value& child : copy) XmlText(child, out, nesting + 1);
    }
    if (element && hasChildren) out += "</" + name.text + ">";
}

// Runs the native that id names. selfObject is null when the receiver is not an object, and each
// case that needs one decides what to return then.
Value Player::XmlMethod(int id, const Value& self, std::vector<Value>& args, int depth) {
    Object* selfObject = self.IsObject() ? self.object : nullptr;
    auto text = [&](std::size_t i) { return Text(Arg(args, i)); };
    switch (id) {
    case kNativeXml: {
        Object* document = NewXmlNode(xmlProto, 1, "");
        if (!document) return Value::Undefined();
        document->properties["ignoreWhite"] = Value::Bool(false);
        document->properties["status"] = Value::Number(0);
        // Without an argument, or with undefined, the document stays empty with status 0.
        if (!args.empty() && args[0].type != Value::kUndefined)
            document->properties["status"] = Value::Number(ParseXml(document, text(0)));
        return Value::Of(document);
    }
    case kNativeXmlNode: {
        // Only 3 makes a text node; any other number, NaN included, makes an element.
        const double type = Primitive(Arg(args, 0)).ToNumber(movie->version);
        Object* node = NewXmlNode(xmlNodeProto, type == 3 ? 3 : 1, text(1));
        return node ? Value::Of(node) : Value::Undefined();
    }
    case kNativeXmlParse:
        if (!selfObject) return Value::Undefined();
        selfObject->properties["status"] = Value::Number(ParseXml(selfObject, text(0)));
        return Value::Undefined();
    case kNativeXmlLoad: {
        // As LoadVars: the text to onData, whose built-in form parses it and calls onLoad.
        if (!selfObject) return Value::Bool(false);
        std::optional<std::string> body = host->ReadFile(text(0));
        // A longer file is cut to the limit and not refused, so the parse may end with an error
        // status.
        if (body && body->size() > limits.maxVariableFileBytes) body->resize(limits.maxVariableFileBytes);
        selfObject->properties["loaded"] = Value::Bool(false);
        // A file that could not be read is passed on as undefined, which the built-in onData takes
        // as a failed load.
        std::vector<Value> data{body ? Value::String(std::move(*body)) : Value::Undefined()};
        CallMember(self, "onData", data, depth);
        // Tells whether a name was given, not whether the file was read; that is reported through
        // loaded and onLoad.
        return Value::Bool(!text(0).empty());
    }
    case kNativeXmlOnData: {
        if (!selfObject) return Value::Undefined();
        const bool arrived = Arg(args, 0).type != Value::kUndefined;
        // status and loaded are set before onLoad runs, so the handler can read them. Success
        // means that text arrived: malformed text still gives onLoad(true), with the error in
        // status.
        if (arrived) selfObject->properties["status"] = Value::Number(ParseXml(selfObject, text(0)));
        selfObject->properties["loaded"] = Value::Bool(arrived);
        std::vector<Value> success{Value::Bool(arrived)};
        CallMember(self, "onLoad", success, depth);
        return Value::Undefined();
    }
    case kNativeXmlToString: {
        std::string out;
        XmlText(self, out, 0);
        return Value::String(out);
    }
    case kNativeXmlCreateElement:
    case kNativeXmlCreateTextNode: {
        Object* node = NewXmlNode(xmlNodeProto, id == kNativeXmlCreateElement ? 1 : 3, text(0));
        return node ? Value::Of(node) : Value::Undefined();
    }
    case kNativeXmlHasChildNodes: {
        if (!selfObject) return Value::Bool(false);
        Value children = selfObject->properties["childNodes"];
        return Value::Bool(children.IsObject() && !children.object->elements.empty());
    }
    case kNativeXmlAppendChild:
    case kNativeXmlRemoveNode: {
        // removeNode acts on its receiver, appendChild on its argument. Indexing args is valid
        // here because only an argument that exists can be an object.
        Object* node = id == kNativeXmlRemoveNode ? selfObject : Arg(args, 0).IsObject() ? args[0].object : nullptr;
        if (!node || (id == kNativeXmlAppendChild && !selfObject)) return Value::Undefined();
        // A node has one parent: it leaves the old one first. No node may hold its own ancestor.
        if (id == kNativeXmlAppendChild) {
            int guard = 0;
            // Climbs from the receiver itself, so appending a node to itself is refused as well.
            // If a holds b, b.appendChild(a) meets a on the way up and changes nothing. Scripts
            // can write parentNode and form a loop, so the climb stops after 1024 steps.
            for (Value p = Value::Of(selfObject); p.IsObject() && guard < 4 * kMaxXmlNesting; p = p.object->properties["parentNode"], ++guard)
                if (p.object == node) return Value::Undefined();
        }
        Value oldParent = node->properties["parentNode"];
        if (oldParent.IsObject()) {
            Value list = oldParent.object->properties["childNodes"];
            if (list.IsObject())
                std::erase_if(list.object->elements, [&](const Value& v) { return v.IsObject() && v.object == node; });
            // Closes the gap: removing b from [a, b, c] makes a and c siblings.
            RelinkXml(oldParent.object);
        }
        // RelinkXml sees only nodes still in the list, so the node that left has to be cleared
        // here.
        for (const char* link : {"parentNode", "previousSibling", "nextSibling"}) node->properties[link] = Value::Null();
        if (id == kNativeXmlAppendChild) {
            Value list = selfObject->properties["childNodes"];
            // The node has already left its old parent, so the size is taken after that: moving a
            // child to the end of its own full list still works.
            if (!list.IsObject() || list.object->kind != Object::kArray || list.object->elements.size() >= limits.maxArrayLength)
                return Value::Undefined();
            list.object->elements.push_back(Value::Of(node));
            RelinkXml(selfObject);
        }
        return Value::Undefined();
    }
    case kNativeSharedGetLocal: {
        std::string name = text(0);
        if (name.empty() || !sharedObjectProto) return Value::Null();
        Value store = sharedObjectProto->properties["__store"];
        if (!store.IsObject()) return Value::Null();
        // The reference is to the stored entry, so assigning to it below files the new object. The
        // same name then returns the same object, with whatever data the script left in it.
        Value& kept = store.object->properties[name];
        if (kept.IsObject()) return kept;
        Object* shared = NewObject(Object::kPlain, sharedObjectProto);
        Object* data = NewObject(Object::kPlain, objectProto);
        // The entry is not yet an object at this point, so a later call with the same name tries
        // again.
        if (!shared || !data) return Value::Null();
        shared->properties["data"] = Value::Of(data);
        kept = Value::Of(shared);
        return kept;
    }
    // Nothing is written out; the result only says whether the receiver is an object.
    case kNativeSharedFlush: return Value::Bool(selfObject != nullptr);
    case kNativeSharedClear:
        if (selfObject)
            if (Object* data = NewObject(Object::kPlain, objectProto)) selfObject->properties["data"] = Value::Of(data);
        return Value::Undefined();
    case kNativeSharedGetSize: {
        if (!selfObject) return Value::Number(0);
        Value data = selfObject->properties["data"];
        std::size_t size = 0;
        // Adds the length of each name and of its value as text: a single member ab holding 12
        // counts 2 + 2 = 4.
        for (const std::string& name : EnumerableNames(data)) size += name.size() + Text(GetMember(data, name)).size();
        return Value::Number(static_cast<double>(size));
    }
    default: return Value::Undefined();
    }
}

}  // namespace vorlane::swf
