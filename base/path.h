#ifndef BASE_PATH_H
#define BASE_PATH_H

// The tail of a slash-separated path worth printing: its last two
// components (directory and file name), or its last three when the
// directory's name begins with prefix. A path with fewer components is
// returned whole. The result points into path.
const char* base_file_name_from_path(const char* path, const char* prefix);

#endif
