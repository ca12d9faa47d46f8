// XML and XMLNode: a document is parsed into plain objects whose links
// (childNodes, firstChild, parentNode, siblings) are ordinary properties, so
// scripts read them as members and the heap's sweep sees them. Parsing is
// bounded in nesting and by the heap's ceiling; the text it reads is already
// bounded by the string caps.
#include <algorithm>
#include <cctype>

#include "runtime/avm1/natives.h"
#include "runtime/text/text_layout.h"

namespace vorlane::swf {
namespace {

// Turns XML text into a tree of script objects and back, and gives scripts the constructors and
// methods that work on such a tree. NewNode makes the nodes, Parse hangs them on a stack of open
// elements, and Write walks them back into text. The childNodes list decides a tree's shape: an
// edit changes the list, then Relink derives the parent, sibling, first and last links from it,
// while Parse sets those links as it adds. Scripts can write the same properties, so walks up or
// down a tree are bounded by counts based on this limit. OpenXml must have built the prototypes
// before nodes are made.
constexpr int kMaxXmlNesting = 256;

// &lt; &gt; &amp; &quot; &apos; and numeric references; anything else stays as written.
std::string DecodeEntities(const std::string& in) {
    // The text is decoded in one pass and the result is not scanned again, so "&amp;lt;" becomes
    // "&lt;" and not "<".
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '&') {
            out.push_back(in[i]);
            continue;
        }
        std::size_t semi = in.find(';', i);
        // The semicolon may stand at most 10 places after the ampersand, which leaves room for 9
        // characters between them. "&#x10FFFF;" has its semicolon 9 places on and passes; a lone
        // ampersand far from a semicolon is kept as text.
        if (semi == std::string::npos || semi - i > 10) {
            out.push_back('&');
            continue;
        }
        const std::string decoded = EntityText(in.substr(i + 1, semi - i - 1), false);
        if (decoded.empty()) {
            // Just the ampersand is copied here. The loop then goes on with the next character, so
            // the rest of the unknown reference follows unchanged.
            out.push_back('&');
            continue;
        }
        out += decoded;
        // This stops on the semicolon, and the loop's own increment steps past it.
        i = semi;
    }
    return out;
}

// Serves both text nodes and attribute values, which Write puts in double quotes, so quotes are
// escaped along with the markup characters. Each input character is looked at once, so the
// ampersand of an entity just written is not escaped again.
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

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

struct Avm1Machine::Libraries::XmlLibrary {
    // Makes a node with its own attributes object and childNodes array, or returns null if one of
    // the three cannot be allocated. Type 1 with empty text leaves nodeName null, and that null
    // name is how Write and ElementName tell a document from an element. The link properties start
    // as null, so a new node belongs to no tree until it is added to a list.
    static Object* NewNode(Avm1Machine& p, Object* proto, int type, const std::string& text) {
        Object* node = p.NewObject(Object::kPlain, proto);
        Object* attributes = p.NewObject(Object::kPlain, p.objectProto);
        Object* children = p.NewArray();
        if (!node || !attributes || !children) return nullptr;
        auto& fields = node->properties;
        fields["nodeType"] = Value::Number(type);
        fields["nodeName"] = type == 1 && !text.empty() ? Value::String(text) : Value::Null();
        fields["nodeValue"] = type == 3 ? Value::String(text) : Value::Null();
        fields["attributes"] = Value::Of(attributes);
        fields["childNodes"] = Value::Of(children);
        for (const char* link : {"parentNode", "firstChild", "lastChild", "previousSibling", "nextSibling"}) fields[link] = Value::Null();
        return node;
    }

    // The links of a node's children (parent, siblings) and its own first and last child, as its list now holds them.
    static void Relink(Object* parent) {
        // Copying the Value copies a reference to the array, so the elements below are the
        // parent's real list. If a script has replaced childNodes with something that is not an
        // array, the links are left as they are.
        Value children = parent->properties["childNodes"];
        if (!children.IsObject() || children.object->kind != Object::kArray) return;
        auto& e = children.object->elements;
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (!e[i].IsObject()) continue;
            auto& links = e[i].object->properties;
            // Any object in the list is claimed as a child, whatever its parentNode said before.
            // That is why AppendChild and InsertBefore call Prune before they relink.
            links["parentNode"] = Value::Of(parent);
            links["previousSibling"] = i > 0 ? e[i - 1] : Value::Null();
            links["nextSibling"] = i + 1 < e.size() ? e[i + 1] : Value::Null();
        }
        parent->properties["firstChild"] = e.empty() ? Value::Null() : e.front();
        parent->properties["lastChild"] = e.empty() ? Value::Null() : e.back();
    }

    // Parses text into the document's nodes: the status code, 0 or a negative error.
    static int Parse(Avm1Machine& p, Object* document, const std::string& text) {
        // The nodes the document had leave it (a script may still hold them).
        Value before = document->properties["childNodes"];
        // Only the links out of the old children are cleared. The old array keeps its entries,
        // because the document is given a new array below instead of having this one emptied.
        if (before.IsObject())
            for (const Value& child : before.object->elements)
                if (child.IsObject())
                    for (const char* link : {"parentNode", "previousSibling", "nextSibling"}) child.object->properties[link] = Value::Null();
        Object* fresh = p.NewArray();
        if (!fresh) return -7;
        document->properties["childNodes"] = Value::Of(fresh);
        // With the list now empty, this sets the document's firstChild and lastChild to null, so
        // they do not go on pointing at the old nodes.
        Relink(document);
        // Read once before the loop, so one setting holds for the whole parse.
        const bool ignoreWhite = p.GetMember(Value::Of(document), "ignoreWhite").ToBool(p.stage.movie->version);
        // The elements whose end tag has not come yet, innermost last. The document sits at the
        // bottom and is never popped, so open.back() is valid throughout and a size of 1 means no
        // element is open.
        std::vector<Object*> open{document};
        // Appends a child to the innermost open element and sets its links directly. Relink would
        // walk the whole list for each node added; here just the former last child and the parent
        // need changing. Returns false when the list has reached the array limit, which the
        // callers report as -7.
        auto add = [&](Object* child) {
            Object* parent = open.back();
            Value list = parent->properties["childNodes"];
            if (!list.IsObject() || list.object->elements.size() >= p.stage.limits.maxArrayLength) return false;
            auto& e = list.object->elements;
            auto& links = child->properties;
            links["parentNode"] = Value::Of(parent);
            links["previousSibling"] = e.empty() ? Value::Null() : e.back();
            // The last entry is used without a type check because the lists filled during a parse
            // start empty and receive their nodes here.
            if (!e.empty()) e.back().object->properties["nextSibling"] = Value::Of(child);
            if (e.empty()) parent->properties["firstChild"] = Value::Of(child);
            parent->properties["lastChild"] = Value::Of(child);
            e.push_back(Value::Of(child));
            return true;
        };
        // Adds a text node. Whitespace dropped under ignoreWhite counts as success, so the parse
        // goes on. The test looks at the raw text before decoding, so a run holding "&#32;" is
        // kept as a node.
        auto addText = [&](const std::string& raw, bool decode) {
            if (ignoreWhite && std::all_of(raw.begin(), raw.end(), IsSpace)) return true;
            Object* node = NewNode(p, p.xmlNodeProto, 3, decode ? DecodeEntities(raw) : raw);
            return node && add(node);
        };
        const std::size_t n = text.size();
        std::size_t i = 0;
        // Compares at most the length of s from position i. Near the end of the text the piece is
        // shorter than s, which compares as unequal and does not read past the end.
        auto startsAt = [&](const char* s) { return text.compare(i, std::char_traits<char>::length(s), s) == 0; };
        while (i < n) {
            if (text[i] != '<') {
                // With no further '<', find returns npos and min turns that into n, so the
                // remaining text becomes one last node.
                std::size_t next = std::min(text.find('<', i), n);
                if (!addText(text.substr(i, next - i), true)) return -7;
                i = next;
                continue;
            }
            // The order of these tests matters: "<!--" and "<![CDATA[" also begin with "<!", so
            // they have to be tried before the plain "<!" case. An error return at any point
            // leaves the nodes added so far in the document.
            if (startsAt("<?")) {
                std::size_t end = text.find("?>", i);
                if (end == std::string::npos) return -3;
                // The declaration is kept with its markers, ready for Write to copy out. For
                // "<?xml?>" at i = 0, end is 5 and the length is 7. A later "<?" replaces an
                // earlier one.
                document->properties["xmlDecl"] = Value::String(text.substr(i, end + 2 - i));
                i = end + 2;
            } else if (startsAt("<!--")) {
                // The search starts after the four opening characters, so the dashes of "<!-->"
                // cannot also serve as the end of the comment. Comments leave no node behind.
                std::size_t end = text.find("-->", i + 4);
                if (end == std::string::npos) return -5;
                i = end + 3;
            } else if (startsAt("<![CDATA[")) {
                std::size_t end = text.find("]]>", i + 9);
                if (end == std::string::npos) return -2;
                // CDATA makes its node without addText: entities are not decoded, and a section of
                // nothing but whitespace is kept even with ignoreWhite set. The 9 is the length of
                // the opening marker, so "<![CDATA[a]]>" at i = 0 has end = 10 and yields one
                // character.
                Object* node = NewNode(p, p.xmlNodeProto, 3, text.substr(i + 9, end - i - 9));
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
                // An end tag with no element open is -10. This has to come before the name test
                // and the pop, because open.back() is the document here.
                if (open.size() == 1) return -10;
                // The end tag must name the innermost open element exactly, case included. In
                // "<a><b></a>" the tag "</a>" meets "b" and the parse stops with -9.
                if (p.Text(open.back()->properties["nodeName"]) != name) return -9;
                open.pop_back();
                i = end + 1;
            } else {
                // j moves through the tag while i stays at its '<'. For `<a b="1">` at i = 0 the
                // name ends at j = 2, the attribute name runs from 3 to k = 4, the quotes are at 5
                // and 7, and '>' at 8 leaves j = 9.
                std::size_t j = i + 1;
                while (j < n && !IsSpace(text[j]) && text[j] != '>' && text[j] != '/') ++j;
                std::string name = text.substr(i + 1, j - i - 1);
                if (name.empty()) return -6;
                Object* element = NewNode(p, p.xmlNodeProto, 1, name);
                // The element joins the tree before its attributes are read, so an error inside
                // the tag still leaves the element in the document with the attributes read up to
                // then.
                if (!element || !add(element)) return -7;
                Object* attributes = element->properties["attributes"].object;
                // ended means the tag reached its '>', while closed means it did so with "/>". The
                // loop can also stop because the text ran out, and ended is what tells the two
                // apart afterwards.
                bool closed = false, ended = false;
                while (j < n && !ended) {
                    while (j < n && IsSpace(text[j])) ++j;
                    if (j >= n) break;
                    if (text[j] == '>') {
                        ended = true;
                        ++j;
                    } else if (text[j] == '/') {
                        if (j + 1 >= n || text[j + 1] != '>') return -6;
                        closed = ended = true;
                        j += 2;
                    } else {
                        std::size_t k = j;
                        while (k < n && !IsSpace(text[k]) && text[k] != '=' && text[k] != '>' && text[k] != '/') ++k;
                        std::string attribute = text.substr(j, k - j);
                        while (k < n && IsSpace(text[k])) ++k;
                        // An attribute needs a name and an equals sign, so a bare name as in "<a
                        // checked>" gives -6. Whitespace on either side of the equals sign is
                        // accepted.
                        if (attribute.empty() || k >= n || text[k] != '=') return -6;
                        ++k;
                        while (k < n && IsSpace(text[k])) ++k;
                        if (k >= n || (text[k] != '"' && text[k] != '\'')) return -6;
                        // The value ends at the same kind of quote that opened it, so the other
                        // kind, and '<' or '>', may appear inside. A missing closing quote has its
                        // own code, -8.
                        std::size_t close = text.find(text[k], k + 1);
                        if (close == std::string::npos) return -8;
                        // A repeated attribute name overwrites the earlier value.
                        if (attributes) attributes->properties[attribute] = Value::String(DecodeEntities(text.substr(k + 1, close - k - 1)));
                        j = close + 1;
                    }
                }
                if (!ended) return -6;
                // An element with an id is listed in the document's idMap under it (the map is kept across parses).
                if (attributes) {
                    auto id = attributes->properties.find("id");
                    if (id != attributes->properties.end()) {
                        Value map = document->properties["idMap"];
                        // A new map is made when idMap is not an object, for example after a
                        // script has overwritten it. If that allocation fails the element goes
                        // unlisted but the parse continues.
                        if (!map.IsObject()) {
                            Object* made = p.NewObject(Object::kPlain, p.objectProto);
                            map = made ? Value::Of(made) : Value::Undefined();
                            document->properties["idMap"] = map;
                        }
                        // When two elements share an id, the later one takes the entry.
                        if (map.IsObject()) map.object->properties[p.Text(id->second)] = Value::Of(element);
                    }
                }
                if (!closed) {
                    // open counts the document too, so 256 elements may be open at once and
                    // opening a 257th fails with -6. An element closed by "/>" is not pushed and
                    // so is not tested.
                    if (open.size() > kMaxXmlNesting) return -6;
                    open.push_back(element);
                }
                i = j;
            }
        }
        // Reaching the end of the text with an element still open is -9, the same code as a
        // mismatched end tag.
        return open.size() > 1 ? -9 : 0;
    }

    // A node and its children written out as XML.
    static void Write(Avm1Machine& p, const Value& node, std::string& out, int nesting) {
        // Ends the recursion at the nesting limit, which also stops a childNodes cycle made by a
        // script, and once the output has passed the string limit. What lies beyond is left out
        // without an error. The length is tested on entry, so the node that crosses the limit, and
        // end tags still owed, are written in full.
        if (!node.IsObject() || nesting > kMaxXmlNesting || out.size() > p.stage.limits.maxStringLength) return;
        Object* o = node.object;
        auto property = [&](const char* name) {
            auto it = o->properties.find(name);
            return it == o->properties.end() ? Value::Undefined() : it->second;
        };
        const int version = p.stage.movie->version;
        // Text is handled first because a text node's nodeName is null as well, and the test below
        // would take it for a document.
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
                    out += " " + key + "=\"" + EncodeEntities(p.Text(value)) + "\"";
            // An element without children is written in the short form, as in "<a />", and gets no
            // end tag below.
            out += hasChildren ? ">" : " />";
        }
        if (hasChildren) {
            // The loop runs over a copy, so a change to the list while the children are being
            // written cannot invalidate it.
            std::vector<Value> copy = children.object->elements;
            for (const Value& child : copy) Write(p, child, out, nesting + 1);
        }
        if (element && hasChildren) out += "</" + name.text + ">";
    }

    // new XML(text): a document, parsed from the text when there is one.
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        // The empty name makes nodeName null, which marks this node as a document although its
        // type is 1.
        Object* document = NewNode(p, p.xmlProto, 1, "");
        if (!document) return Value::Undefined();
        // Set before the parse below, because Parse reads ignoreWhite from the document.
        document->properties["ignoreWhite"] = Value::Bool(false);
        document->properties["status"] = Value::Number(0);
        if (Object* map = p.NewObject(Object::kPlain, p.objectProto)) document->properties["idMap"] = Value::Of(map);
        if (!call.args.empty() && call.args[0].type != Value::kUndefined)
            document->properties["status"] = Value::Number(Parse(p, document, call.Text(0)));
        return Value::Of(document);
    }

    // new XMLNode(type, name or text): an element, or a text node for type 3.
    static Value ConstructNode(Avm1Machine& p, NativeCall& call) {
        const double type = call.Number(0);
        // Any type other than 3 makes an element.
        Object* node = NewNode(p, p.xmlNodeProto, type == 3 ? 3 : 1, call.Text(1));
        return node ? Value::Of(node) : Value::Undefined();
    }

    // Parse replaces the present nodes. The script gets undefined back in either case and learns
    // the outcome from status.
    static Value ParseXml(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        self->properties["status"] = Value::Number(Parse(p, self, call.Text(0)));
        return Value::Undefined();
    }

    // As LoadVars: the text to onData, whose built-in form parses it and calls onLoad.
    static Value Load(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Bool(false);
        // Cleared before the read starts, so loaded stays false until OnData sets it.
        self->properties["loaded"] = Value::Bool(false);
        return ReadToOnData(p, call);
    }

    // An undefined argument means no text came: nothing is parsed, the old nodes stay, and onLoad
    // receives false. The flag tells of arrival and not of well-formed text, so malformed XML
    // still gives loaded = true and onLoad(true), with the error in status. Both properties are
    // set before the call so that the handler can read them.
    static Value OnData(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        const bool arrived = call.Arg(0).type != Value::kUndefined;
        if (arrived) self->properties["status"] = Value::Number(Parse(p, self, call.Text(0)));
        self->properties["loaded"] = Value::Bool(arrived);
        std::vector<Value> success{Value::Bool(arrived)};
        p.CallMember(call.self, "onLoad", success, call.depth);
        return Value::Undefined();
    }

    // On a self that is not an object Write returns at once, and the result is an empty string.
    static Value ToString(Avm1Machine& p, NativeCall& call) {
        std::string out;
        Write(p, call.self, out, 0);
        return Value::String(out);
    }

    static Value CreateElement(Avm1Machine& p, NativeCall& call) {
        Object* node = NewNode(p, p.xmlNodeProto, 1, call.Text(0));
        return node ? Value::Of(node) : Value::Undefined();
    }

    static Value CreateTextNode(Avm1Machine& p, NativeCall& call) {
        Object* node = NewNode(p, p.xmlNodeProto, 3, call.Text(0));
        return node ? Value::Of(node) : Value::Undefined();
    }

    // Tests the list itself, so an entry a script pushed by hand counts until Prune removes it.
    static Value HasChildNodes(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Bool(false);
        Value children = self->properties["childNodes"];
        return Value::Bool(children.IsObject() && !children.object->elements.empty());
    }

    // The children a node really has: what a script put in its childNodes by hand goes when the node changes.
    static void Prune(Object* parent) {
        Value list = parent->properties["childNodes"];
        if (!list.IsObject()) return;
        // Drops entries that are not objects or whose parentNode is another node. The lookup uses
        // find so that a foreign object does not gain a parentNode property just by being tested.
        std::erase_if(list.object->elements, [&](const Value& v) {
            if (!v.IsObject()) return true;
            auto it = v.object->properties.find("parentNode");
            return it == v.object->properties.end() || !it->second.IsObject() || it->second.object != parent;
        });
    }

    // A node has one parent: it leaves the old one first.
    static void Detach(Object* node) {
        Value oldParent = node->properties["parentNode"];
        if (oldParent.IsObject()) {
            Value list = oldParent.object->properties["childNodes"];
            if (list.IsObject())
                std::erase_if(list.object->elements, [&](const Value& v) { return v.IsObject() && v.object == node; });
            // The remaining children of the old parent need new sibling links, and its firstChild
            // or lastChild may have been the node that left. The node is out of the list by now,
            // so this does not set its links again before they are cleared below.
            Relink(oldParent.object);
        }
        for (const char* link : {"parentNode", "previousSibling", "nextSibling"}) node->properties[link] = Value::Null();
    }

    static Value AppendChild(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        Object* node = call.Arg(0).IsObject() ? call.args[0].object : nullptr;
        if (!node || !self) return Value::Undefined();
        // No node may hold its own ancestor.
        int guard = 0;
        // The walk starts at this node itself, so appending a node to itself is refused too. The
        // guard ends it after 1024 steps, in case a script has joined parentNode links into a
        // loop.
        for (Value at = Value::Of(self); at.IsObject() && guard < 4 * kMaxXmlNesting; at = at.object->properties["parentNode"], ++guard)
            if (at.object == node) return Value::Undefined();
        // A child of this node already stays where it is.
        Value parent = node->properties["parentNode"];
        if (parent.IsObject() && parent.object == self) return Value::Undefined();
        Detach(node);
        // Must come before Relink, which would otherwise turn an object a script pushed into the
        // list into a real child.
        Prune(self);
        Value list = self->properties["childNodes"];
        if (!list.IsObject() || list.object->kind != Object::kArray || list.object->elements.size() >= p.stage.limits.maxArrayLength)
            return Value::Undefined();
        list.object->elements.push_back(Value::Of(node));
        Relink(self);
        return Value::Undefined();
    }

    // insertBefore(node, before): the node leaves its old parent and goes in before one of this node's children.
    static Value InsertBefore(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        Object* node = call.Arg(0).IsObject() ? call.args[0].object : nullptr;
        Object* before = call.Arg(1).IsObject() ? call.args[1].object : nullptr;
        if (!self || !node || !before || node == before) return Value::Undefined();
        int guard = 0;
        for (Value at = Value::Of(self); at.IsObject() && guard < 4 * kMaxXmlNesting; at = at.object->properties["parentNode"], ++guard)
            if (at.object == node) return Value::Undefined();
        // A child of this node already stays where it is, as with appendChild.
        Value parent = node->properties["parentNode"];
        if (parent.IsObject() && parent.object == self) return Value::Undefined();
        Value list = self->properties["childNodes"];
        if (!list.IsObject() || list.object->kind != Object::kArray) return Value::Undefined();
        auto& e = list.object->elements;
        // Both conditions are tested before Detach, so a refused call leaves the node under its
        // old parent.
        if (std::none_of(e.begin(), e.end(), [&](const Value& v) { return v.IsObject() && v.object == before; }) ||
            e.size() >= p.stage.limits.maxArrayLength)
            return Value::Undefined();
        Detach(node);
        Prune(self);
        // Searched for only now because the erasing in Prune would invalidate an earlier iterator.
        // If Prune dropped before, since its parentNode was not this node, the search yields end()
        // and the node goes in last.
        auto at = std::find_if(e.begin(), e.end(), [&](const Value& v) { return v.IsObject() && v.object == before; });
        e.insert(at, Value::Of(node));
        Relink(self);
        return Value::Undefined();
    }

    // cloneNode(deep): the node's type, name, value and attributes (and with deep its children, cloned in turn),
    // on a node of no parent; its other properties stay behind.
    static Object* Clone(Avm1Machine& p, Object* node, bool deep, int nesting) {
        auto field = [&](const char* name) {
            auto it = node->properties.find(name);
            return it == node->properties.end() ? Value::Undefined() : Value(it->second);
        };
        const int type = static_cast<int>(field("nodeType").ToNumber(p.stage.movie->version));
        // The copy keeps the original's prototype, so a cloned document still has the methods of
        // XML. The empty name is a placeholder; nodeName and nodeValue are copied over just below.
        Object* copy = NewNode(p, node->proto ? node->proto : p.xmlNodeProto, type == 3 ? 3 : 1, "");
        if (!copy) return nullptr;
        copy->properties["nodeName"] = field("nodeName");
        copy->properties["nodeValue"] = field("nodeValue");
        Value attributes = field("attributes");
        Value copied = copy->properties["attributes"];
        // The properties are copied into the clone's own attributes object, so adding or replacing
        // an attribute on one node does not touch the other.
        if (attributes.IsObject() && copied.IsObject()) copied.object->properties = attributes.object->properties;
        Value children = field("childNodes");
        Value list = copy->properties["childNodes"];
        // The nesting test bounds the recursion even when a script has made childNodes cyclic;
        // children below the limit are left out. A child that cannot be allocated is skipped and
        // the rest are still cloned.
        if (deep && nesting < kMaxXmlNesting && children.IsObject() && list.IsObject()) {
            std::vector<Value> originals = children.object->elements;
            for (const Value& child : originals)
                if (child.IsObject())
                    if (Object* c = Clone(p, child.object, true, nesting + 1)) list.object->elements.push_back(Value::Of(c));
            // The cloned children were pushed without links, so their parent and siblings, and the
            // copy's firstChild and lastChild, are set here.
            Relink(copy);
        }
        return copy;
    }

    static Value CloneNode(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        Object* copy = Clone(p, self, call.Arg(0).ToBool(call.version), 0);
        return copy ? Value::Of(copy) : Value::Undefined();
    }

    // The parts of an element's name around its colon; null for a node of any other type.
    static bool ElementName(Avm1Machine& p, const Value& self, std::string& name) {
        if (!self.IsObject()) return false;
        auto& fields = self.object->properties;
        auto type = fields.find("nodeType");
        auto it = fields.find("nodeName");
        if (type == fields.end() || type->second.ToNumber(p.stage.movie->version) != 1 || it == fields.end() ||
            it->second.type != Value::kString)
            return false;
        name = it->second.text;
        return true;
    }

    static Value Prefix(Avm1Machine& p, NativeCall& call) {
        std::string name;
        if (!ElementName(p, call.self, name)) return Value::Null();
        const std::size_t colon = name.find(':');
        // A name without a colon has an empty prefix, not null; "a:b" gives "a".
        return Value::String(colon == std::string::npos ? std::string() : name.substr(0, colon));
    }

    static Value LocalName(Avm1Machine& p, NativeCall& call) {
        std::string name;
        if (!ElementName(p, call.self, name)) return Value::Null();
        const std::size_t colon = name.find(':');
        // The split is at the first colon, so "a:b:c" gives "b:c".
        return Value::String(colon == std::string::npos ? name : name.substr(colon + 1));
    }

    // A node's namespace declarations, in the order written (the first of a prefix counts): the prefix each declares (after "xmlns:"; any
    // other name beginning "xmlns", "xmlns:" itself too, declares the default, "") and its namespace.
    static std::vector<std::pair<std::string, std::string>> Declarations(Avm1Machine& p, Object* node) {
        std::vector<std::pair<std::uint64_t, std::pair<std::string, std::string>>> found;
        Value attributes = node->properties["attributes"];
        if (attributes.IsObject())
            for (auto& [name, value] : attributes.object->properties) {
                if (name.compare(0, 5, "xmlns") != 0) continue;
                // The size test separates "xmlns:a", 7 characters with prefix "a", from "xmlns:",
                // 6 characters, which declares the default.
                const std::string prefix = name.size() > 6 && name[5] == ':' ? name.substr(6) : std::string();
                found.push_back({value.made, {prefix, p.Text(value)}});
            }
        // The attributes are ordered by the stamp on their values, not by the order in which the
        // property container yields them. Callers take the first match, so this order decides
        // between two declarations of one prefix.
        std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& [made, declaration] : found) out.push_back(declaration);
        return out;
    }

    // The namespace a prefix stands for: the nearest declaration of it on the node or above it.
    static Value NamespaceOf(Avm1Machine& p, Object* node, const std::string& prefix) {
        int guard = 0;
        for (Object* at = node; at && guard < 4 * kMaxXmlNesting; ++guard) {
            for (auto& [declared, uri] : Declarations(p, at))
                if (declared == prefix) return Value::String(uri);
            Value parent = at->properties["parentNode"];
            at = parent.IsObject() ? parent.object : nullptr;
        }
        return Value::Null();
    }

    static Value GetNamespaceForPrefix(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        return self ? NamespaceOf(p, self, call.Text(0)) : Value::Null();
    }

    // The prefix of the nearest declaration on the node or above it that names this namespace.
    static Value GetPrefixForNamespace(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        const std::string uri = call.Text(0);
        int guard = 0;
        for (Object* at = self; at && guard < 4 * kMaxXmlNesting; ++guard) {
            for (auto& [declared, named] : Declarations(p, at))
                if (named == uri) return Value::String(declared);
            Value parent = at->properties["parentNode"];
            at = parent.IsObject() ? parent.object : nullptr;
        }
        return Value::Null();
    }

    static Value NamespaceUri(Avm1Machine& p, NativeCall& call) {
        std::string name;
        if (!ElementName(p, call.self, name)) return Value::Null();
        const std::size_t colon = name.find(':');
        // A name without a colon looks up the empty prefix, which is the default namespace.
        // ElementName has already established that self is an object.
        return NamespaceOf(p, call.self.object, colon == std::string::npos ? std::string() : name.substr(0, colon));
    }

    // A node without a parent simply has its links set to null again.
    static Value RemoveNode(Avm1Machine& p, NativeCall& call) {
        if (Object* self = call.SelfObject()) Detach(self);
        return Value::Undefined();
    }

    // XML's prototype inherits from XMLNode's, so these methods, toString included, serve
    // documents as well and are not repeated in the table below.
    static constexpr auto kNodePrototype = Members({
        {"appendChild", AppendChild},
        {"insertBefore", InsertBefore},
        {"cloneNode", CloneNode},
        {"getNamespaceForPrefix", GetNamespaceForPrefix},
        {"getPrefixForNamespace", GetPrefixForNamespace},
        {"hasChildNodes", HasChildNodes},
        {"removeNode", RemoveNode},
        {"toString", ToString},
    });
    static constexpr auto kPrototype = Members({
        {"parseXML", ParseXml},
        {"load", Load},
        {"onData", OnData},
        {"createElement", CreateElement},
        {"createTextNode", CreateTextNode},
    });
};

// XML, XMLNode and SharedObject together: XML's prototype inherits XMLNode's, both share the node maker, and
// the first of the three a script names makes them all.
void Avm1Machine::Libraries::OpenXml(Avm1Machine& p) {
    p.xmlNodeProto = p.NewObject(Object::kPlain, p.objectProto);
    // Needs xmlNodeProto from the line above as its parent, so the two cannot change places.
    p.xmlProto = p.NewObject(Object::kPlain, p.xmlNodeProto);
    p.sharedObjectProto = p.NewObject(Object::kPlain, p.objectProto);
    if (!p.xmlNodeProto || !p.xmlProto || !p.sharedObjectProto) return;
    if (!Constructor(p, XmlLibrary::Construct, "XML", p.xmlProto)) return;
    if (!Constructor(p, XmlLibrary::ConstructNode, "XMLNode", p.xmlNodeProto)) return;
    p.xmlNodeProto->builtIns = XmlLibrary::kNodePrototype;
    // What a node's name says, read when asked.
    const std::pair<const char*, NativeFunction> computed[] = {
        {"prefix", XmlLibrary::Prefix}, {"localName", XmlLibrary::LocalName}, {"namespaceURI", XmlLibrary::NamespaceUri}};
    for (auto& [name, getter] : computed)
        if (Object* f = p.NewNative(getter)) p.xmlNodeProto->accessors[name] = {Value::Of(f), Value::Null(), kDontEnum};
    p.xmlProto->builtIns = XmlLibrary::kPrototype;
    OpenSharedObject(p);
}

Object* Avm1Machine::Libraries::MakeXml(Avm1Machine& p) {
    // A set xmlProto shows that the setup has run, so naming XML and XMLNode in either order does
    // it once. If allocating that prototype failed, the next request tries again.
    if (!p.xmlProto) OpenXml(p);
    return GlobalObject(p, "XML");
}

Object* Avm1Machine::Libraries::MakeXmlNode(Avm1Machine& p) {
    if (!p.xmlProto) OpenXml(p);
    return GlobalObject(p, "XMLNode");
}

}  // namespace vorlane::swf
