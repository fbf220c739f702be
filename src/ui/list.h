#pragma once

// The toolkit's container: a doubly linked list of pointers to texts with a current position.
// The list always ends with an end node that points to nothing, so an empty list is the end node
// alone and the position can stand on the end node ("past the last item"). The list owns its
// nodes, never the texts they point to; a derived list that owns its texts releases them in its
// own `Done`.

#include <cstddef>
#include <string>
#include <string_view>

namespace tr8::ui {

class List {
  public:
    using Data = const std::string*;

    List();
    virtual ~List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Empties the list (releasing its nodes through `Done`) and starts it again as the end node
    // alone.
    void Init();

    // Releases every node, the end node included. A list after `Done` behaves as an empty list;
    // `Init` or `Insert` starts it again.
    virtual void Done();
    // Moves the position to the previous node when there is one.
    virtual void Prev();
    // Moves the position to the next node when there is one; it stops on the end node.
    virtual void Next();
    // Puts a new node with `data` before the current node and makes it current; before the first
    // node it becomes the head.
    virtual void Insert(Data data);
    // Writes each item's text on a line of its own through the console output; the position
    // does not change.
    virtual void Print();

    // Position := head.
    void First();
    // Number of items (nodes before the end node); the position does not change.
    std::size_t Count() const;
    // Puts the position on item `n` (0-based). False when the list is not empty and n >= Count;
    // on an empty list the position stays on the end node and the answer is true.
    bool GoTo(std::size_t n);
    // Removes the current node unless it is the end node; the next node becomes current.
    void Delete();
    // The text of the current node, or the empty text on the end node.
    std::string_view CurrentText() const;
    // The data pointer of the current node; none on the end node.
    Data CurrentData() const;
    // True when the position is on the end node.
    bool AtEnd() const;
    // The text of item `i` (1-based) with the position kept; an item that is not there is a
    // programming error (run-time error 220).
    std::string_view TextAt(std::size_t i);

  private:
    struct Node {
        Data data = nullptr;
        Node* next = nullptr;
        Node* prev = nullptr;
    };

    void EnsureEndNode();

    Node* head = nullptr;
    Node* position = nullptr;
};

}  // namespace tr8::ui
