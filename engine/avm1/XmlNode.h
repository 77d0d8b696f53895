#pragma once

#include "engine/avm1/Object.h"

#include <optional>
#include <string>
#include <vector>

namespace vdn::avm1 {

class ArrayObject;
class FunctionObject;

// A node of an XML tree (XMLNode, and the document an XML object is). The
// children live here; `childNodes` is an Array the node refills whenever
// they change, so a script that pushed onto it sees its edit undone by the
// next appendChild, as in Flash Player.
class XmlNode : public Object {
public:
    static constexpr int ElementType = 1;
    static constexpr int TextType = 3;

    XmlNode(Object* prototype, ArrayObject* childNodes, Object* attributes)
        : Object(prototype), m_childNodes(childNodes), m_attributes(attributes)
    {
    }

    // A node with the prototype XMLNode.prototype has now (scripts replace it).
    static XmlNode* create(Vm& vm, int type, std::optional<std::string> nameOrValue);
    // For `new`: a node of no type yet, on the given prototype.
    static Object* allocate(Vm& vm, Object* prototype);

    [[nodiscard]] int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    [[nodiscard]] const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> name) { m_name = std::move(name); }
    [[nodiscard]] const std::optional<std::string>& value() const { return m_value; }
    void setValue(std::optional<std::string> value) { m_value = std::move(value); }
    [[nodiscard]] Object* attributes() const { return m_attributes; }
    void setAttributes(Object* attributes) { m_attributes = attributes; }
    [[nodiscard]] ArrayObject* childNodes() const { return m_childNodes; }

    [[nodiscard]] XmlNode* parent() const { return m_parent; }
    [[nodiscard]] const std::vector<XmlNode*>& children() const { return m_children; }
    [[nodiscard]] XmlNode* sibling(int offset) const;

    // Moves `child` here from wherever it was, at the end or before
    // `before`. Refused (false) when `child` is this node or holds it: the
    // tree would become a cycle.
    bool insertChild(XmlNode* child, XmlNode* before = nullptr);
    // Fresh nodes, none with a parent, after the children there are: a parse
    // builds each node's list in one go rather than a child at a time.
    void adoptChildren(const std::vector<XmlNode*>& children);
    void removeFromParent();
    void removeAllChildren();
    // A copy without the script's own properties; `deep` copies the children.
    XmlNode* clone(Vm& vm, bool deep) const;

    // The markup of this node and everything under it, as XMLNode.toString.
    [[nodiscard]] std::string markup(Vm& vm) const;

    // The part of nodeName before ':' ("" without one) and after it;
    // nothing for a node without a name.
    [[nodiscard]] std::optional<std::string> prefix() const;
    [[nodiscard]] std::optional<std::string> localName() const;
    // The xmlns declarations of this node and its ancestors, nearest first.
    [[nodiscard]] std::optional<std::string> namespaceForPrefix(Vm& vm, std::string_view prefix) const;
    [[nodiscard]] std::optional<std::string> prefixForNamespace(Vm& vm, std::string_view uri) const;

    void trace(Tracer& tracer) const override;

private:
    void refreshChildNodes();
    void appendOpening(Vm& vm, std::string& out) const;

    int m_type = ElementType;
    std::optional<std::string> m_name;
    std::optional<std::string> m_value;
    ArrayObject* m_childNodes;
    Object* m_attributes;
    XmlNode* m_parent = nullptr;
    std::vector<XmlNode*> m_children;
};

} // namespace vdn::avm1
