// The start-up benchmark's peer: a C++ hello world, built as the game is.
#include <iostream>

int main() { std::cout << "Hello, world!\n"; }
