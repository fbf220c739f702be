#include "ui/list.h"

#include "platform/exit.h"
#include "terminal/console.h"

namespace tr8::ui {

namespace {

// The exit procedure runs first, so the terminal is put back before the program ends.
[[noreturn]] void ListPositionError() {
    platform::RunTimeError(220);
}

}  // namespace

List::List() {
    EnsureEndNode();
}

List::~List() {
    // The derived part is already destroyed here, so only this class's Done can run; a derived
    // list must release its texts earlier.
    List::Done();
}

void List::Init() {
    Done();
    EnsureEndNode();
}

void List::EnsureEndNode() {
    if (head != nullptr) return;
    head = new Node{};
    position = head;
}

void List::Done() {
    Node* node = head;
    while (node != nullptr) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    // Null pointers mark the released state: a second Done does nothing, and EnsureEndNode knows
    // to start again.
    head = nullptr;
    position = nullptr;
}

void List::Prev() {
    if (position != nullptr && position->prev != nullptr) position = position->prev;
}

void List::Next() {
    if (position != nullptr && position->next != nullptr) position = position->next;
}

void List::Insert(Data data) {
    EnsureEndNode();
    // The new node goes in front of the current one, so inserting C, B, A one after another gives
    // the order A, B, C.
    Node* node = new Node{data, position, position->prev};
    if (position->prev != nullptr) {
        position->prev->next = node;
    } else {
        head = node;
    }
    position->prev = node;
    position = node;
}

void List::Print() {
    Node* const kept = position;
    for (First(); !AtEnd(); Next()) {
        terminal::Write(CurrentText());
        terminal::Write("\r\n");
    }
    position = kept;
}

void List::First() {
    position = head;
}

std::size_t List::Count() const {
    std::size_t count = 0;
    for (const Node* node = head; node != nullptr && node->next != nullptr; node = node->next) {
        ++count;
    }
    return count;
}

bool List::GoTo(std::size_t n) {
    const std::size_t count = Count();
    if (count != 0 && n >= count) return false;
    First();
    for (std::size_t i = 0; i < n; ++i) Next();
    return true;
}

void List::Delete() {
    if (position == nullptr || position->next == nullptr) return;
    Node* gone = position;
    // The next node exists for certain, because the end node was turned away above.
    gone->next->prev = gone->prev;
    if (gone->prev != nullptr) {
        gone->prev->next = gone->next;
    } else {
        head = gone->next;
    }
    position = gone->next;
    delete gone;
}

List::Data List::CurrentData() const {
    return position != nullptr ? position->data : nullptr;
}

bool List::AtEnd() const {
    return position == nullptr || position->next == nullptr;
}

std::string_view List::CurrentText() const {
    const Data data = CurrentData();
    return data != nullptr ? std::string_view(*data) : std::string_view();
}

std::string_view List::TextAt(std::size_t i) {
    Node* const kept = position;
    // Zero is tested first, as i - 1 would wrap round.
    if (i == 0 || !GoTo(i - 1)) ListPositionError();
    const std::string_view text = CurrentText();
    position = kept;
    return text;
}

}  // namespace tr8::ui
