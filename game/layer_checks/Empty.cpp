// The program a layer's library is linked whole into (see CMakeLists.txt).
int main() { return 0; }
