// One header, included as gameplay code would include it (see tests/CMakeLists.txt): the
// engine's own headers compile here, the libraries behind its facilities must not.
#include PROBE_HEADER
