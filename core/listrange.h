// The walk over a doubly linked list between two sentinels (the sale lines,
// the stock): `for (Product& p : items(sale.pl))`.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace pos {

// The nodes strictly between `header` and `tailer`, in order. `Node` has a
// `next` pointer and may be const. The iterator reads a node's `next` before
// the loop body sees the node, so the body may unlink and free the node it is
// given (never another one); nodes it links in after that one are not
// visited. The range owns nothing and holds only while the list does.
template <typename Node>
class ListRange {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_cv_t<Node>;
        using difference_type = std::ptrdiff_t;
        using pointer = Node*;
        using reference = Node&;

        iterator() = default;
        explicit iterator(Node* node) : node_(node), next_(node->next) {}

        Node& operator*() const { return *node_; }
        Node* operator->() const { return node_; }
        iterator& operator++() {
            node_ = next_;
            next_ = node_->next;  // the tailer's is null; it is never dereferenced
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return node_ == other.node_; }

    private:
        Node* node_ = nullptr;
        Node* next_ = nullptr;
    };

    ListRange(Node& header, Node& tailer) : header_(&header), tailer_(&tailer) {}

    iterator begin() const { return iterator(header_->next); }
    iterator end() const { return iterator(tailer_); }
    bool empty() const { return header_->next == tailer_; }

private:
    Node* header_;
    Node* tailer_;
};

}  // namespace pos
