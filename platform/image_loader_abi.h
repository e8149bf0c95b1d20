/* The interface of an image-loader plug-in: a shared object that a game ships in
 * its own folder and names in the "Loader" setting of SystemInfo.json (the name
 * "mydec" loads "mydec.so", looked up like any loose file of the game). The
 * engine calls three exports, all plain C functions:
 *
 *   GetExec       the extension the loader decodes, leading dot included
 *                 (".tst"); the engine copies and lower-cases it at once.
 *   GetImageInfo  reads the picture's size from the file bytes; 0 on success.
 *   GetImage      decodes the file bytes; 0 on success. It fills two blocks
 *                 allocated with malloc: `header` (the engine frees it without
 *                 reading it) and `pixels`, width x height pixels of 4 bytes
 *                 (blue, green, red, alpha, straight alpha), rows of exactly
 *                 width x 4 bytes, bottom row first. The engine frees both with
 *                 free, also after a failure, whichever was set.
 *
 * `flag` is always 1. `data` and `size` are the whole file; the loader must not
 * keep the pointer after it returns. A missing GetImageInfo or GetImage export
 * counts as that call failing. Calls come from the engine's main thread only.
 */
#ifndef VUMA_IMAGE_LOADER_ABI_H
#define VUMA_IMAGE_LOADER_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ImageInfo {
  int32_t width;
  int32_t height;
  int32_t reserved; /* not read by the engine */
} ImageInfo;

typedef struct VumaImageBlock {
  void* data;    /* from malloc, or NULL */
  uint32_t size; /* bytes in data */
} VumaImageBlock;

typedef const char* (*VumaGetExecFn)(void);
typedef int32_t (*VumaGetImageInfoFn)(const void* data, int32_t flag, uint32_t size,
                                      ImageInfo* info);
typedef int32_t (*VumaGetImageFn)(const void* data, int32_t flag, uint32_t size,
                                  VumaImageBlock* header, VumaImageBlock* pixels);

#ifdef __cplusplus
}
#endif

#endif /* VUMA_IMAGE_LOADER_ABI_H */
