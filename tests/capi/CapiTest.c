/* CapiTest.c - the C interface through its header alone, compiled as C: every function's main path, its
 * refusals (each leaving the scene as it was), and the thread rule.
 *   capi_test WORK_FOLDER EXAMPLES_FOLDER */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L /* pipe, fcntl, read, close */
#endif
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "capi/veldamo_skin.h"
#include "capi/veldamo_skin_testing.h"
#include "tests/capi/Check.h"
#include "tests/capi/TestScenes.h"
#include "tests/capi/ThreadTest.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

/* Builds scenes through the C interface, skins them into outcomes, and compares what comes back
   with known numbers or with a second result reached another way. Scenes, nodes and outcomes are
   held as handles, and calls answer with a status that the checks compare. Failures add up in one
   shared tally which main reads after the last test, so a failed check need not end the run. The
   tests that write files take their paths from the two folders main stores first. Tests free the
   handles they make, because main ends by asking that nothing is live. */
int check_failures = 0;

/* Both folders point into argv and are set by main before the first test runs; nothing here owns
   or frees them. */
static const char* work_folder;
static const char* examples_folder;

/* Joins with a slash, so "work" and "tube.obj" give "work/tube.obj". snprintf cuts a path that is
   too long and still ends it with a NUL. Callers pass sizeof of their buffer, which works because
   those buffers are arrays and not pointers. */
static void path_in(char* out, size_t size, const char* folder, const char* name) {
  snprintf(out, size, "%s/%s", folder, name);
}

/* Compares the version constants compiled in from the header with what the linked library reports,
   so a header and a library of different versions show up before the other tests run. */
static void test_versions(void) {
  CHECK(vs_abi_version() == VS_ABI_VERSION);
  CHECK_TEXT(VS_VERSION_STRING, vs_version_string());
  CHECK_OK(vs_check_version(VS_ABI_VERSION));
  /* Asking for one version more than the header's must fail, and the message must name both the
     version asked for and the library's own. The texts below hold 2 and 1 as literals, so they
     have to change together with VS_ABI_VERSION. */
  CHECK_REFUSED(VS_ERR_VERSION, vs_check_version(VS_ABI_VERSION + 1));
  CHECK(strstr(vs_last_error(), "ABI version 2") != NULL && strstr(vs_last_error(), "ABI version 1") != NULL);
  {
    /* The status value itself is the index into this table, so the order must follow the
       constants: VS_OK at 0 up to VS_ERR_NOT_FOUND at 11. A status added after the last one needs
       an entry here and a new upper bound in the loop. */
    static const char* const names[] = {"VS_OK",          "VS_ERR_NULL_ARGUMENT", "VS_ERR_INVALID_ARGUMENT",
                                        "VS_ERR_LIMIT",   "VS_ERR_BAD_HANDLE",    "VS_ERR_READ",
                                        "VS_ERR_WRITE",   "VS_ERR_NO_MEMORY",     "VS_ERR_NO_SKIN",
                                        "VS_ERR_VERSION", "VS_ERR_INTERNAL",      "VS_ERR_NOT_FOUND"};
    int32_t status;
    for (status = VS_OK; status <= VS_ERR_NOT_FOUND; ++status)
      CHECK_TEXT(names[status], vs_status_name(status));
  }
  /* -1 and VS_ERR_NOT_FOUND + 1 lie just outside the two ends of the range and -77 lies well
     outside it, so a lookup that checks one bound alone would fail here. */
  CHECK_TEXT("unknown status", vs_status_name(-77));
  CHECK_TEXT("unknown status", vs_status_name(-1));
  CHECK_TEXT("unknown status", vs_status_name(VS_ERR_NOT_FOUND + 1));
}

/* Names come back whole, with their size: a scene file may name nodes with NUL bytes and with bytes that
 * are not UTF-8 (its \udc80 to \udcff escapes), and each such name finds its own node. */
static void test_names_whole(void) {
  /* The NULs are written as JSON escapes, so the text itself holds none and the reader has to
     produce them. The last node has no name at all, which is expected to read back as an empty
     one. */
  static const char json[] = "{\"selection\": \"a\\u0000b\", \"nodes\": ["
                             "{\"name\": \"a\\u0000b\", \"type\": \"group\"}, "
                             "{\"name\": \"a\\u0000c\", \"type\": \"group\"}, "
                             "{\"name\": \"\\udcff\\udc80\", \"type\": \"group\"}, "
                             "{\"name\": \"plain\", \"type\": \"group\"}, "
                             "{\"type\": \"group\"}]}";
  /* The expected names in the order of the nodes above. The sizes are spelled out because strlen
     would give 1 for both "a\0b" and "a\0c" and could not tell them apart. */
  static const struct {
    const char* bytes;
    size_t size;
  } names[] = {{"a\0b", 3}, {"a\0c", 3}, {"\xFF\x80", 2}, {"plain", 5}, {"", 0}};
  vs_scene scene = VS_NO_SCENE;
  vs_node node = VS_NO_NODE, found = VS_NO_NODE, selected = VS_NO_NODE;
  size_t index = 0, size = 99;
  const char* name = NULL;
  /* The size passed leaves out the literal's closing NUL, which is not part of the JSON text. */
  CHECK_OK(vs_scene_read_text(json, sizeof json - 1, VS_FORMAT_SCENE_FILE, "names.json", &scene));
  for (index = 0; index < sizeof names / sizeof names[0]; ++index) {
    CHECK_OK(vs_scene_node_at(scene, index, &node));
    CHECK_OK(vs_node_name(scene, node, &name, &size));
    /* A name comes back both counted and ended: the bytes up to size match, NULs inside included,
       and one more NUL follows them for callers that treat it as a C string. */
    CHECK(size == names[index].size && memcmp(name, names[index].bytes, size) == 0 && name[size] == '\0');
    /* An unnamed node cannot be looked up by its empty name, so this round checks the refusal and
       skips the lookup that the other names must pass. */
    if (names[index].size == 0) {
      CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node_sized(scene, name, size, &found));
      continue;
    }
    /* Cleared so that the handle found in the round before cannot pass for this round's answer. */
    found = VS_NO_NODE;
    CHECK_OK(vs_scene_find_node_sized(scene, names[index].bytes, names[index].size, &found));
    CHECK(vs_same_node(found, node));
  }
  CHECK_OK(vs_scene_selection(scene, &selected));
  CHECK_OK(vs_scene_find_node_sized(scene, "a\0b", 3, &found));
  CHECK(vs_same_node(found, selected));
  /* The name up to its NUL is another name, which no node has. */
  CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node(scene, "a", &found));
  /* The stored name has 3 bytes. Size 2 asks for its beginning and size 4 for a longer name that
     starts with it, and neither may match, so the whole counted run of bytes has to be compared. */
  CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node_sized(scene, "a\0b", 2, &found));
  CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node_sized(scene, "a\0bc", 4, &found));
  CHECK(strstr(vs_last_error(), "a\\x00bc") != NULL); /* the NUL shown, not cutting the message */
  CHECK(vs_last_system_error() == 0);
  /* A null name of size 0 is the empty name, which finds nothing. A null name with size 1 claims a
     byte that is not there and is refused as a null argument instead. */
  CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node_sized(scene, NULL, 0, &found));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_find_node_sized(scene, NULL, 1, &found));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_find_node_sized(scene, "plain", 5, NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_node_name(scene, node, NULL, &size));
  /* The size output may be left out, while the name output may not, as the refusal just above
     shows. */
  CHECK_OK(vs_node_name(scene, selected, &name, NULL));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_node_name(scene, VS_NO_NODE, &name, &size));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_find_node_sized(VS_NO_SCENE, "plain", 5, &found));
  /* The last lookup that succeeded gave the selected node, and several refused lookups followed.
     The handle still being there shows that a refusal leaves the output alone. */
  CHECK(vs_same_node(found, selected));
  CHECK_OK(vs_scene_free(scene));
  /* Freeing the scene ends its nodes too: the node handle is unchanged, but it can no longer be
     asked about through the dead scene. */
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_node_name(scene, node, &name, &size));
}

/* A file the system refuses to open, read or write gives the system's error number beside the status;
 * every other failure gives 0. */
static void test_system_errors(void) {
  char missing_in[1024], missing_out[1024], folder[1024];
  vs_scene scene = VS_NO_SCENE, scratch = VS_NO_SCENE;
  vs_node scratch_node = VS_NO_NODE;
  vs_outcome outcome = VS_NO_OUTCOME;
  size_t row = 0;
  /* The folder named "missing" does not exist in the work folder, so opening a file in it gives
     ENOENT for reading and for writing alike. */
  path_in(missing_in, sizeof missing_in, work_folder, "missing/nothing.json");
  path_in(missing_out, sizeof missing_out, work_folder, "missing/out.json");
  /* A folder of the work folder's (the build makes it), as an input and as an output that the whole file
   * cannot take the place of. */
  path_in(folder, sizeof folder, work_folder, "a-folder");
  CHECK_OK(make_tube(&scene, 3, 5, 0.1f));
  /* The outcome is made here because the rows need one object for each writer: the scene for scene
     files and the outcome for OBJ files. */
  CHECK_OK(vs_skin(scene, 0, &outcome));
#if !defined(_WIN32)
  /* A pipe whose reader has gone, with SIGPIPE at its default, which ends a program: the library's write
   * fails with EPIPE and the program lives on. */
  char gone[64];
  int gone_ends[2] = {-1, -1};
  /* The signal setting belongs to the whole process, so the earlier handler is kept and put back
     once the rows are done. */
  void (*pipe_signal_before)(int) = signal(SIGPIPE, SIG_DFL);
  CHECK(pipe(gone_ends) == 0);
  /* Closing the reading end is what makes later writes fail with EPIPE. The writing end has to
     stay open through the rows, since the path made next names it by its number. */
  close(gone_ends[0]);
  snprintf(gone, sizeof gone, "/dev/fd/%d", gone_ends[1]);
#endif
  {
    /* The table cannot be static, because it holds the addresses of local path buffers and C wants
       constant initialisers for static data. Each row gives a call by its kind together with the
       status and the system error number expected from it. */
    const struct {
      int kind; /* 0 read a file, 1 read text, 2 write a scene file, 3 write OBJ */
      const char* path;
      int32_t status;
      int32_t system_error;
    } rows[] = {
      {0, missing_in, VS_ERR_READ, ENOENT},
      {0, folder, VS_ERR_READ, EISDIR},
      {1, NULL, VS_ERR_READ, 0},
      {2, missing_out, VS_ERR_WRITE, ENOENT},
      {3, missing_out, VS_ERR_WRITE, ENOENT},
#if defined(_WIN32)
      {2, folder, VS_ERR_WRITE, EACCES},
#else
      {2, folder, VS_ERR_WRITE, EISDIR},
      {2, gone, VS_ERR_WRITE, EPIPE},
      {3, gone, VS_ERR_WRITE, EPIPE},
#endif
    };
    for (row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
      int32_t status = VS_OK;
      /* A failure of another kind first, so that a stale number would show. */
      CHECK_REFUSED(VS_ERR_READ, vs_scene_read_file(missing_in, &scratch));
      CHECK(vs_last_system_error() == ENOENT);
      /* This failure involves no file, so the number must fall back from ENOENT to 0 before the
         row's own call is made. */
      CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node(scene, "Nobody", &scratch_node));
      CHECK(vs_last_system_error() == 0);
      switch (rows[row].kind) {
      case 0:
        status = vs_scene_read_file(rows[row].path, &scratch);
        break;
      case 1:
        /* Broken JSON in memory fails without any system call, so its number must be 0. The source
           name is worded like the system's text for ENOENT, which would mislead an implementation
           that worked out the number from the message. The text is 12 bytes long. */
        status = vs_scene_read_text("{\"nodes\": [}", 12, VS_FORMAT_SCENE_FILE, "No such file or directory",
                                    &scratch);
        break;
      case 2:
        status = vs_scene_write_file(scene, rows[row].path);
        break;
      default:
        status = vs_outcome_write_obj(outcome, rows[row].path);
        break;
      }
      /* Tested by hand and not with a CHECK macro so that the output can name the row and both
         pairs of values. It adds to the same tally, so main sees it like any other failure. */
      if (status != rows[row].status || vs_last_system_error() != rows[row].system_error) {
        ++check_failures;
        fprintf(stderr, "%s:%d: row %lu gave %s, system error %ld (\"%s\"), expected %s, %ld\n", __FILE__,
                __LINE__, (unsigned long)row, vs_status_name(status), (long)vs_last_system_error(),
                vs_last_error(), vs_status_name(rows[row].status), (long)rows[row].system_error);
      }
    }
  }
  /* None of the failed reads may have handed out a scene. */
  CHECK(vs_same_scene(scratch, VS_NO_SCENE));
#if !defined(_WIN32)
  /* Closed after the loop, since /dev/fd/N can be opened only while descriptor N is open. */
  close(gone_ends[1]);
  signal(SIGPIPE, pipe_signal_before);
#endif
  CHECK_OK(vs_scene_free(scene));
  CHECK(vs_last_system_error() == 0 || vs_last_error()[0] != '\0'); /* a success leaves the last failure */
  CHECK_OK(vs_outcome_free(outcome));
}

/* 1 when the nodes of `scene`, in the order vs_scene_node_at gives, have the names of `expected` ("|" between
 * them). */
static int names_in_order(vs_scene scene, const char* expected) {
  /* The names are gathered into one string so that a wrong order can be printed whole. The longest
     list compared here, "A|PA|PA2|B|C|PC|PB|T", takes 20 of the 255 characters there is room for. */
  char got[256] = "";
  size_t count = 0, index;
  if (vs_scene_node_count(scene, &count) != VS_OK)
    return 0;
  for (index = 0; index < count; ++index) {
    vs_node node = VS_NO_NODE;
    const char* name = NULL;
    /* The type and parent outputs are passed as null because the name alone is wanted. A failed
       call returns 0, which the caller's CHECK reports. */
    if (vs_scene_node_at(scene, index, &node) != VS_OK ||
        vs_node_info(scene, node, NULL, NULL, &name) != VS_OK)
      return 0;
    if (index > 0)
      strncat(got, "|", sizeof got - strlen(got) - 1);
    /* strncat writes a NUL after the count it is given, so the bound is the space left minus one. */
    strncat(got, name, sizeof got - strlen(got) - 1);
  }
  if (strcmp(got, expected) != 0)
    fprintf(stderr, "nodes in the order %s, expected %s\n", got, expected);
  return strcmp(got, expected) == 0;
}

/* A scene built group by group lists its nodes depth first, each group's members after it in the order they
 * were added, as the scene file it saves lists them and as it reads back; a node added later takes its
 * place in that order at once. */
static void test_depth_first_order(void) {
  /* A triangle of three x, y, z points. Its shape plays no part here, since the test looks at the
     order of the nodes alone. */
  static const float ring[9] = {1, 0, 0, 0, 1, 0, -1, 0, 0};
  char path[1024];
  vs_scene scene = VS_NO_SCENE, back = VS_NO_SCENE;
  vs_node a = VS_NO_NODE, b = VS_NO_NODE, c = VS_NO_NODE;
  CHECK_OK(vs_scene_new(&scene));
  CHECK_OK(vs_scene_add_group(scene, VS_NO_NODE, "A", NULL, &a));
  CHECK_OK(vs_scene_add_group(scene, VS_NO_NODE, "B", NULL, &b));
  /* Members are added to the groups in turns, so the order of creation (A, B, PA, C, PC, T, PA2)
     differs from the depth-first order checked below (A, PA, PA2, B, C, PC, T). A library that
     listed nodes as they were made would fail. */
  CHECK_OK(vs_scene_add_polyhedron(scene, a, "PA", ring, 3, NULL, 0, NULL, NULL, NULL, NULL));
  CHECK_OK(vs_scene_add_group(scene, b, "C", NULL, &c));
  CHECK_OK(vs_scene_add_polyhedron(scene, c, "PC", ring, 3, NULL, 0, NULL, NULL, NULL, NULL));
  CHECK_OK(vs_scene_add_other(scene, VS_NO_NODE, "T", 205, NULL));
  CHECK_OK(vs_scene_add_polyhedron(scene, a, "PA2", ring, 3, NULL, 0, NULL, NULL, NULL, NULL));
  CHECK(names_in_order(scene, "A|PA|PA2|B|C|PC|T"));
  /* PB joins B last, so it belongs after the whole of C's subtree and before the root node T:
     between PC and T, although T was made earlier. */
  CHECK_OK(vs_scene_add_polyhedron(scene, b, "PB", ring, 3, NULL, 0, NULL, NULL, NULL, NULL));
  CHECK(names_in_order(scene, "A|PA|PA2|B|C|PC|PB|T"));
  path_in(path, sizeof path, work_folder, "depth-first.json");
  CHECK_OK(vs_scene_write_file(scene, path));
  /* Reading the saved file back into a second scene shows that the writer and the reader agree on
     the nesting, and not merely on the set of names. */
  CHECK_OK(vs_scene_read_file(path, &back));
  CHECK(names_in_order(back, "A|PA|PA2|B|C|PC|PB|T"));
  CHECK_OK(vs_scene_free(back));
  CHECK_OK(vs_scene_free(scene));
}

/* The last live scene freed: nothing is live, its outcome lives on, its handle stays refused (a later
 * scene gets another) and freeing it again is refused, 0 is freed as ever. Run before any other scene. */
static void test_last_scene_freed(void) {
  vs_scene scene = VS_NO_SCENE, later = VS_NO_SCENE;
  vs_outcome outcome = VS_NO_OUTCOME;
  size_t scenes = 1, outcomes = 1, count = 0;
  const float* vertices = NULL;
  CHECK_OK(vs_live_handles(&scenes, &outcomes));
  /* Holds only while no other test has left or made a handle, which is why main calls this test
     before the others that make scenes. */
  CHECK(scenes == 0 && outcomes == 0);
  CHECK_OK(make_tube(&scene, 3, 5, 0.1f));
  CHECK_OK(vs_skin(scene, 0, &outcome));
  CHECK_OK(vs_outcome_vertices(outcome, &vertices, &count));
  CHECK(vertices != NULL && count >= 3 * 5);
  {
    /* The address, the count and one value are kept from before the free. Finding the same address
       and values afterwards shows that the outcome holds its own arrays and does not point into
       the scene. */
    const float* vertices_before = vertices;
    const size_t count_before = count;
    const float first = vertices[0];
    CHECK_OK(vs_scene_free(scene));
    CHECK_OK(vs_live_handles(&scenes, &outcomes));
    CHECK(scenes == 0 && outcomes == 1);
    CHECK_OK(vs_outcome_vertices(outcome, &vertices, &count));
    CHECK(vertices == vertices_before && count == count_before && vertices[0] == first);
  }
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_free(scene));
  /* The freed handle is tried twice, here and again once a new scene exists. The second try would
     succeed if the new scene had been given the old number. */
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_node_count(scene, &count));
  CHECK_OK(vs_scene_new(&later));
  /* The new handle has to differ from the freed one, or old code still holding that one would
     silently work on the wrong scene. */
  CHECK(!vs_same_scene(later, VS_NO_SCENE) && !vs_same_scene(later, scene));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_node_count(scene, &count));
  /* Freeing the empty handle succeeds and does nothing, much as free(NULL) does, so clean-up code
     need not test for it. */
  CHECK_OK(vs_scene_free(VS_NO_SCENE));
  CHECK_OK(vs_scene_free(later));
  CHECK_OK(vs_outcome_free(outcome));
  CHECK_OK(vs_live_handles(&scenes, &outcomes));
  CHECK(scenes == 0 && outcomes == 0);
}

/* The tube as built: nodes in order, names, kinds, parents, geometry read back. */
static void test_building(void) {
  vs_scene scene = VS_NO_SCENE;
  vs_node node = VS_NO_NODE, tube = VS_NO_NODE, upper = VS_NO_NODE, s2 = VS_NO_NODE, lamp = VS_NO_NODE;
  size_t count = 0;
  int32_t type = 0;
  const char* name = NULL;
  const float* vertices = NULL;
  const uint32_t* sizes = NULL;
  const int32_t* corners = NULL;
  size_t vertex_count = 0, face_count = 0, corner_count = 0;
  float transform[12], axes[12];
  /* Sections go in pairs of sizes: 3 rings of 4 points with no twist. The builder puts S0 directly
     under Tube and the later sections under Upper, which the checks below rely on. */
  CHECK_OK(make_tube(&scene, 3, 4, 0.0f));
  CHECK_OK(vs_scene_add_other(scene, VS_NO_NODE, "Lamp", 205, &lamp));
  CHECK_OK(vs_scene_node_count(scene, &count));
  CHECK(count == 6); /* Tube, S0, Upper, S1, S2, Lamp */
  CHECK_OK(vs_scene_node_at(scene, 0, &tube));
  CHECK_OK(vs_scene_find_node(scene, "Upper", &upper));
  /* Index 2 is the third node depth first, after Tube and S0. */
  CHECK_OK(vs_scene_node_at(scene, 2, &node));
  CHECK(vs_same_node(node, upper));
  CHECK_OK(vs_scene_selection(scene, &node));
  CHECK(vs_same_node(node, tube));
  /* The variable node receives the parent here, so the next check is about Upper's parent and not
     about Upper itself. */
  CHECK_OK(vs_node_info(scene, upper, &type, &node, &name));
  CHECK(type == VS_TYPE_GROUP && vs_same_node(node, tube));
  CHECK_TEXT("Upper", name);
  /* A node at the root reports VS_NO_NODE as its parent. Its type number 205 comes back as it was
     given. */
  CHECK_OK(vs_node_info(scene, lamp, &type, &node, NULL));
  CHECK(type == 205 && vs_same_node(node, VS_NO_NODE));
  CHECK_OK(vs_node_axes(scene, tube, axes));
  /* Axes are 12 numbers: three leading ones, here 1, 2, 3, then nine whose unit diagonal falls at
     3, 7 and 11. A transform is laid out differently, with its diagonal at 0, 5 and 10, so the two
     arrays cannot be checked by the same indices. */
  CHECK(axes[0] == 1 && axes[1] == 2 && axes[2] == 3 && axes[3] == 1 && axes[7] == 1 && axes[11] == 1);

  /* A section without faces given has the ring and its reverse. */
  CHECK_OK(vs_scene_find_node(scene, "S2", &s2));
  CHECK_OK(vs_node_info(scene, s2, &type, &node, NULL));
  CHECK(type == VS_TYPE_POLYHEDRON && vs_same_node(node, upper));
  CHECK_OK(vs_node_polyhedron(scene, s2, &vertices, &vertex_count, &sizes, &face_count, &corners,
                              &corner_count, transform, axes));
  /* Two faces of 4 corners make 8 corners in all. */
  CHECK(vertex_count == 4 && face_count == 2 && corner_count == 8 && sizes[0] == 4 && sizes[1] == 4);
  /* The first face runs 0, 1, 2, 3 and the second 3, 2, 1, 0, so the two ends of each run are
     enough to tell the ring from its reverse. */
  CHECK(corners[0] == 0 && corners[3] == 3 && corners[4] == 3 && corners[7] == 0);
  /* The third section has radius 1 + 2/10 and height 2. The cast matters: 1.2 as a double is not
     equal to the nearest float, so a comparison without it would fail. */
  CHECK(vertices[0] == (float)1.2 && vertices[2] == 2.0f);
  CHECK(transform[0] == 1 && transform[3] == 0 && transform[5] == 1 && transform[10] == 1);

  /* Faces as given, a transform and nothing selected. */
  {
    static const float square[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    /* A square followed by a triangle, so the stacked corners number 4 + 3 = 7 and the second face
       starts at corner 4, whose vertex is 2. Faces of unequal size show that the corners are split
       by these sizes and not evenly. */
    static const uint32_t face_sizes[2] = {4, 3};
    static const int32_t face_corners[7] = {0, 1, 2, 3, 2, 1, 0};
    /* The diagonal of 2 and the entries 5, 6, 7 at positions 3, 7 and 11 differ from the identity
       everywhere it matters, so a default transform returned by mistake would not match. */
    static const float moved[12] = {2, 0, 0, 5, 0, 2, 0, 6, 0, 0, 2, 7};
    vs_node square_node = VS_NO_NODE;
    CHECK_OK(vs_scene_add_polyhedron(scene, VS_NO_NODE, NULL, square, 4, face_sizes, 2, face_corners, moved,
                                     NULL, &square_node));
    /* Outputs that are not wanted are passed as null, here the vertices, their count and the axes. */
    CHECK_OK(vs_node_polyhedron(scene, square_node, NULL, NULL, &sizes, &face_count, &corners, &corner_count,
                                transform, NULL));
    CHECK(face_count == 2 && corner_count == 7 && sizes[1] == 3 && corners[4] == 2);
    CHECK(memcmp(transform, moved, sizeof moved) == 0);
    CHECK_OK(vs_node_info(scene, square_node, NULL, NULL, &name));
    /* A node added with a null name reads back as an empty string and not as a null pointer. */
    CHECK_TEXT("", name);
  }
  /* Axes turned away from the default read back bit for bit; a polyhedron of one vertex keeps it. */
  {
    /* Values such as 1e-30 and 0.6 would change in a lossy conversion or if the library normalised
       the directions, and memcmp would then see it. */
    static const float turned[12] = {-0.5f, 1e-30f, 7.25f, 0.6f, 0.8f, 0, -0.8f, 0.6f, 0, 0, 0, -1};
    static const float point[3] = {0.1f, -0.2f, 3e7f};
    vs_node turned_group = VS_NO_NODE, dot = VS_NO_NODE;
    float read_axes[12], read_transform[12];
    CHECK_OK(vs_scene_add_group(scene, VS_NO_NODE, "Turned", turned, &turned_group));
    CHECK_OK(vs_node_axes(scene, turned_group, read_axes));
    CHECK(memcmp(read_axes, turned, sizeof turned) == 0);
    CHECK_OK(
        vs_scene_add_polyhedron(scene, turned_group, "Dot", point, 1, NULL, 0, NULL, NULL, turned, &dot));
    CHECK_OK(vs_node_polyhedron(scene, dot, &vertices, &vertex_count, &sizes, &face_count, &corners,
                                &corner_count, read_transform, read_axes));
    CHECK(vertex_count == 1 && vertices != NULL && memcmp(vertices, point, sizeof point) == 0);
    /* With one vertex, the default ring and its reverse each shrink to a face of one corner, so
       there are 2 faces and 2 corners, both naming vertex 0. */
    CHECK(face_count == 2 && corner_count == 2 && corners[0] == 0 && corners[1] == 0);
    CHECK(memcmp(read_axes, turned, sizeof turned) == 0);
  }
  /* A name of exactly the most bytes a name may have is taken. */
  {
    /* One byte more than the limit leaves room for the NUL, which does not count towards the name.
       test_refusals tries the name that is one byte longer. */
    char* longest = (char*)malloc(VS_MAX_NAME_BYTES + 1);
    vs_node longest_node = VS_NO_NODE;
    CHECK(longest != NULL);
    if (longest != NULL) {
      memset(longest, 'n', VS_MAX_NAME_BYTES);
      longest[VS_MAX_NAME_BYTES] = '\0';
      CHECK_OK(vs_scene_add_group(scene, VS_NO_NODE, longest, NULL, &longest_node));
      CHECK_OK(vs_node_info(scene, longest_node, NULL, NULL, &name));
      CHECK(name != NULL && strlen(name) == VS_MAX_NAME_BYTES);
      free(longest);
    }
  }
  /* Selecting VS_NO_NODE clears the selection that the tube was built with, and the selection then
     reads back as VS_NO_NODE without an error. */
  CHECK_OK(vs_scene_select(scene, VS_NO_NODE));
  CHECK_OK(vs_scene_selection(scene, &node));
  CHECK(vs_same_node(node, VS_NO_NODE));
  CHECK_OK(vs_scene_free(scene));
  CHECK_OK(vs_scene_free(VS_NO_SCENE));
}

/* The skin of a tube of 3 rings of 4: its arrays, sections, axes and what the host saw. */
static void test_skin(void) {
  vs_scene scene = VS_NO_SCENE;
  vs_outcome outcome = VS_NO_OUTCOME;
  int32_t result = -1, code = -1;
  const char* message = NULL;
  uint32_t sections = 0, ring = 0;
  const int32_t* starts = NULL;
  skin_arrays skin;
  const uint32_t* sizes = NULL;
  /* Seeded with 9 so that the zeros expected below must have been written by the call. */
  size_t faults = 9, blocks = 9;
  float axes[12], transform[12];
  CHECK_OK(make_tube(&scene, 3, 4, 0.3f));
  CHECK_OK(vs_skin(scene, 0, &outcome));
  CHECK_OK(vs_outcome_result(outcome, &result, &code));
  CHECK(result == VS_SKIN_MADE && code == VS_SKIN_OK);
  CHECK_OK(vs_outcome_message(outcome, &message));
  /* A skin that was made has an empty message, not a null one. */
  CHECK_TEXT("", message);
  CHECK_OK(vs_outcome_sections(outcome, &sections, &ring, &starts));
  CHECK(sections == 3 && ring == 4 && starts != NULL);
  /* A start is the place within its own ring where the skin begins to read, so with rings of 4 it
     lies from 0 to 3. */
  for (uint32_t s = 0; starts != NULL && s < sections; ++s)
    CHECK(starts[s] >= 0 && starts[s] < 4);
  CHECK_OK(skin_arrays_of(outcome, &skin));
  /* 3 rings of 4 give 12 vertices. The 2 bands between them have 4 faces each and the two ends add
     one face each, which makes 10. The corners are 8 band faces of 4 and 2 end faces of 4, 40 in
     all. */
  CHECK(skin.vertex_count == 12 && skin.face_count == 2 * 4 + 2 && skin.corner_count == 4 * 8 + 2 * 4);
  /* The end faces have as many corners as a ring has points. With rings of 4 that equals the 4 of
     the band faces, so one value fits every face of this skin. */
  CHECK_OK(vs_outcome_face_sizes(outcome, &sizes));
  for (size_t f = 0; sizes != NULL && f < skin.face_count; ++f)
    CHECK(sizes[f] == 4);
  for (size_t c = 0; c < skin.corner_count; ++c)
    CHECK(skin.corners[c] >= 0 && skin.corners[c] < 12);
  /* Each ring of the skin is one section's: flat, at one distance from its centre line, a unit apart from
   * the next; every section makes one ring. */
  {
    /* The order of the rings in the skin is not assumed. Each ring is traced to its section by its
       radius, and this array counts how often each section turns up. */
    int ring_of_section[3] = {0, 0, 0};
    for (size_t r = 0; r < 3; ++r) {
      const float* first = skin.xyz + 3 * 4 * r;
      const double radius = sqrt((double)first[0] * first[0] + (double)first[1] * first[1]);
      /* Radii are 1.0, 1.1 and 1.2, so a ring of radius 1.2 gives (1.2 - 1.0) * 10 = 2. Rounding
         absorbs the small errors of float arithmetic that plain truncation would turn into 1. */
      const long section = lround((radius - 1.0) * 10.0);
      CHECK(section >= 0 && section < 3 && fabs(radius - (1.0 + section / 10.0)) < 1e-5);
      /* The CHECK above does not guard the index by itself, so it is tested again before it is
         used. */
      if (section >= 0 && section < 3)
        ++ring_of_section[section];
      for (size_t v = 1; v < 4; ++v) {
        const float* p = first + 3 * v;
        /* The height must match exactly, while the radius below gets a tolerance, because it goes
           through squares and a root. */
        CHECK(p[2] == first[2]);
        CHECK(fabs(sqrt((double)p[0] * p[0] + (double)p[1] * p[1]) - radius) < 1e-5);
      }
      /* first[2 - 12] is the height of the first vertex one ring back, 4 vertices of 3 floats
         earlier, so ring 0 is left out. The outer fabs lets the rings run upwards or downwards. */
      if (r > 0)
        CHECK(fabs(fabs((double)first[2] - first[2 - 12]) - 1.0) < 1e-6);
    }
    /* A section used twice would leave another with none, so all three counts are checked and not
       their sum. */
    CHECK(ring_of_section[0] == 1 && ring_of_section[1] == 1 && ring_of_section[2] == 1);
  }
  CHECK_OK(vs_outcome_axes(outcome, axes, transform));
  /* The skin carries the axes 1, 2, 3 with unit directions, the same values test_building reads
     from the Tube group, and an identity transform. */
  CHECK(axes[0] == 1 && axes[1] == 2 && axes[2] == 3 && axes[3] == 1 && axes[7] == 1 && axes[11] == 1);
  CHECK(transform[0] == 1 && transform[3] == 0 && transform[10] == 1);
  CHECK_OK(vs_outcome_host(outcome, &faults, &blocks));
  /* No host faults and no blocks: the command finished without anything reported or left over by
     its host. */
  CHECK(faults == 0 && blocks == 0);

  /* The scene is unchanged by the command: a second one gives the same skin, the first outcome still
   * holds its own. */
  {
    vs_outcome again = VS_NO_OUTCOME;
    skin_arrays second;
    size_t count = 0;
    CHECK_OK(vs_scene_node_count(scene, &count));
    CHECK(count == 5);
    /* The rotation flag makes no difference to this tube, so the second run can use it and still
       be compared with the first. */
    CHECK_OK(vs_skin(scene, VS_APPLY_AXES_ROTATION, &again));
    CHECK_OK(skin_arrays_of(again, &second));
    CHECK(same_skin(&skin, &second));
    /* Equal contents at different addresses: each outcome has arrays of its own, so freeing one
       cannot take away the other's. */
    CHECK(second.xyz != skin.xyz);
    { /* its polyhedra read back whole after the commands: as those of the same scene built anew */
      /* The reference is a scene built anew, which no command has touched. A pointer saved from
         the first scene would point at the very data under suspicion. */
      const float *vertices = NULL, *fresh_vertices = NULL;
      size_t vertex_count = 0, fresh_count = 0;
      vs_scene fresh = VS_NO_SCENE;
      vs_node s2 = VS_NO_NODE, fresh_s2 = VS_NO_NODE;
      CHECK_OK(make_tube(&fresh, 3, 4, 0.3f));
      CHECK_OK(vs_scene_find_node(scene, "S2", &s2));
      CHECK_OK(vs_scene_find_node(fresh, "S2", &fresh_s2));
      CHECK_OK(vs_node_polyhedron(scene, s2, &vertices, &vertex_count, NULL, NULL, NULL, NULL, NULL, NULL));
      CHECK_OK(vs_node_polyhedron(fresh, fresh_s2, &fresh_vertices, &fresh_count, NULL, NULL, NULL, NULL,
                                  NULL, NULL));
      /* 12 floats are the 4 vertices of S2, and their counts are checked first in the same
         expression so that memcmp stays within both arrays. */
      CHECK(vertex_count == 4 && fresh_count == 4 && vertices != NULL && fresh_vertices != NULL &&
            memcmp(vertices, fresh_vertices, 12 * sizeof(float)) == 0);
      CHECK_OK(vs_scene_free(fresh));
    }
    /* A section added after the commands is one more ring for the next one. */
    {
      /* Continues the tube with radius 1.3 at height 3. A skin of 16 vertices and not 12 shows
         that the command reads the group afresh each time and keeps no list of sections from the
         earlier runs. */
      static const float fourth[12] = {1.3f, 0, 3, 0, 1.3f, 3, -1.3f, 0, 3, 0, -1.3f, 3};
      vs_outcome longer = VS_NO_OUTCOME;
      vs_node upper = VS_NO_NODE;
      skin_arrays third;
      CHECK_OK(vs_scene_find_node(scene, "Upper", &upper));
      CHECK_OK(vs_scene_add_polyhedron(scene, upper, "S3", fourth, 4, NULL, 0, NULL, NULL, NULL, NULL));
      CHECK_OK(vs_skin(scene, 0, &longer));
      CHECK_OK(skin_arrays_of(longer, &third));
      CHECK(third.vertex_count == 16);
      CHECK_OK(vs_outcome_free(longer));
    }
    CHECK_OK(vs_scene_free(scene));
    CHECK_OK(vs_outcome_free(again));
    /* Vertices 8 to 11 are the last ring, and the heights compared are those of its last and first
       vertex (floats 35 and 26). Reading them now touches the arrays after the scene is gone. */
    CHECK(skin.vertex_count == 12 && skin.xyz[3 * 11 + 2] == skin.xyz[3 * 8 + 2]); /* it outlives its scene */
  }
  CHECK_OK(vs_outcome_free(outcome));
}

/* The command's own reports: VLX messages, the conversion failure, the option's refusal. */
static void test_command_errors(void) {
  /* When the command itself turns down its input, vs_skin still succeeds and gives an outcome. The
     reason is then read from that outcome as a result, a code and a message, and the outcome has
     to be freed like any other. */
  vs_scene scene = VS_NO_SCENE;
  vs_node lamp = VS_NO_NODE, s0 = VS_NO_NODE;
  vs_outcome outcome = VS_NO_OUTCOME;
  int32_t result = -1, code = 0;
  const char* message = NULL;
  const float* xyz = NULL;
  size_t count = 7;
  CHECK_OK(make_tube(&scene, 2, 4, 0.0f));
  CHECK_OK(vs_scene_add_other(scene, VS_NO_NODE, "Lamp", 205, &lamp));
  CHECK_OK(vs_scene_find_node(scene, "S0", &s0));

  /* The builder selected Tube, so the selection has to be cleared to reach the report for an empty
     one. */
  CHECK_OK(vs_scene_select(scene, VS_NO_NODE));
  CHECK_OK(vs_skin(scene, 0, &outcome));
  CHECK_OK(vs_outcome_result(outcome, &result, &code));
  CHECK(result == VS_SKIN_ERROR_REPORTED && code == VS_SKIN_NO_OBJECT_SELECTED);
  CHECK_OK(vs_outcome_message(outcome, &message));
  CHECK_TEXT("VLX : 01 - No object selected.", message);
  CHECK_REFUSED(VS_ERR_NO_SKIN, vs_outcome_vertices(outcome, &xyz, &count));
  /* The pointer is still null and the count still the 7 it began with, so a reader refused for
     want of a skin writes neither output. */
  CHECK(xyz == NULL && count == 7);
  CHECK_REFUSED(VS_ERR_NO_SKIN, vs_outcome_faces(outcome, NULL, NULL, NULL));
  /* The output is null here and yet the status is about the missing skin. For an outcome that has
     a skin, test_refusals expects a null argument from the same call, so the skin is looked for
     first. */
  CHECK_REFUSED(VS_ERR_NO_SKIN, vs_outcome_face_sizes(outcome, NULL));
  CHECK_REFUSED(VS_ERR_NO_SKIN, vs_outcome_axes(outcome, NULL, NULL));
  {
    char path[1024];
    path_in(path, sizeof path, work_folder, "none.obj");
    CHECK_REFUSED(VS_ERR_NO_SKIN, vs_outcome_write_obj(outcome, path));
  }
  CHECK_OK(vs_outcome_free(outcome));

  /* The lamp is neither a group nor a polyhedron, so it offers the command no sections. */
  CHECK_OK(vs_scene_select(scene, lamp));
  CHECK_OK(vs_skin(scene, 0, &outcome));
  CHECK_OK(vs_outcome_result(outcome, &result, &code));
  CHECK(result == VS_SKIN_ERROR_REPORTED && code == VS_SKIN_UNSUITABLE_OBJECT);
  CHECK_OK(vs_outcome_message(outcome, &message));
  CHECK_TEXT("VLX : 02 - This is unsuitable object for skin.", message);
  CHECK_OK(vs_outcome_free(outcome));
  CHECK_OK(vs_scene_free(scene));

  /* A section far out: its key does not fit 32 bits. */
  {
    /* One point lies at x = 1000000, and the number the message quotes below is that times 10000.
       32 bits hold at most 4294967295. The nearer ring is there so that the group has two sections
       and the failure is not about their number. */
    static const float far_ring[9] = {1e6f, 0, 0, 0, 1, 0, -1, 0, 0};
    static const float near_ring[9] = {1, 0, 1, 0, 1, 1, -1, 0, 1};
    vs_node group = VS_NO_NODE;
    uint32_t sections = 0;
    CHECK_OK(vs_scene_new(&scene));
    CHECK_OK(vs_scene_add_group(scene, VS_NO_NODE, "G", NULL, &group));
    CHECK_OK(vs_scene_add_polyhedron(scene, group, "Far", far_ring, 3, NULL, 0, NULL, NULL, NULL, NULL));
    CHECK_OK(vs_scene_add_polyhedron(scene, group, "Near", near_ring, 3, NULL, 0, NULL, NULL, NULL, NULL));
    CHECK_OK(vs_scene_select(scene, group));
    CHECK_OK(vs_skin(scene, 0, &outcome));
    CHECK_OK(vs_outcome_result(outcome, &result, NULL));
    CHECK(result == VS_SKIN_CONVERSION_FAILED);
    CHECK_OK(vs_outcome_message(outcome, &message));
    /* The text is spelled out in UTF-8 bytes, so the comparison does not depend on the character
       set the compiler assumes for source files. */
    CHECK_TEXT(
        "'10000000000' \xe3\x81\xaf\xe6\x95\xb4\xe6\x95\xb0\xe3\x81\xa7\xe3\x81\xaf\xe3\x81\x82\xe3\x82"
        "\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93",
        message);
    CHECK_OK(vs_outcome_sections(outcome, &sections, NULL, NULL));
    /* How many sections had been taken in when the conversion failed is left open, so the check
       sets an upper limit of the two that exist. */
    CHECK(sections <= 2);
    CHECK_OK(vs_outcome_free(outcome));
    CHECK_OK(vs_scene_free(scene));
  }

  /* With the option, a section whose transform turns its Z axis away from its axes' is refused. */
  {
    static const float ring[12] = {1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0};
    /* A quarter turn about the X axis: it carries the Z direction onto the Y axis, up to sign. It
       is passed as the transform of section A while the axes stay at their default, so the two
       disagree about Z. */
    static const float tilted[12] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0};
    vs_node group = VS_NO_NODE;
    CHECK_OK(vs_scene_new(&scene));
    CHECK_OK(vs_scene_add_group(scene, VS_NO_NODE, "G", NULL, &group));
    CHECK_OK(vs_scene_add_polyhedron(scene, group, "A", ring, 4, NULL, 0, NULL, tilted, NULL, NULL));
    CHECK_OK(vs_scene_add_polyhedron(scene, group, "B", ring, 4, NULL, 0, NULL, NULL, NULL, NULL));
    CHECK_OK(vs_scene_select(scene, group));
    /* The same scene is skinned with the flag and then without it, so the option alone accounts
       for the different results. */
    CHECK_OK(vs_skin(scene, VS_APPLY_AXES_ROTATION, &outcome));
    CHECK_OK(vs_outcome_result(outcome, &result, &code));
    CHECK(result == VS_SKIN_ERROR_REPORTED && code == VS_SKIN_Z_AXIS_CHANGED);
    CHECK_OK(vs_outcome_message(outcome, &message));
    CHECK_TEXT("VLX : 06 - Direction of Z Axis is changed. Can not use \"Apply Rotation of Axis\".", message);
    CHECK_OK(vs_outcome_free(outcome));
    CHECK_OK(vs_skin(scene, 0, &outcome)); /* without the option the same scene skins */
    CHECK_OK(vs_outcome_result(outcome, &result, NULL));
    CHECK(result == VS_SKIN_MADE);
    CHECK_OK(vs_outcome_free(outcome));
    CHECK_OK(vs_scene_free(scene));
  }
}

/* Scene files and OBJ sections, read and written; the skin's OBJ. */
static void test_files(void) {
  char scene_path[1024], obj_path[1024], example[1024];
  vs_scene scene = VS_NO_SCENE, back = VS_NO_SCENE, text_scene = VS_NO_SCENE;
  vs_outcome first = VS_NO_OUTCOME, second = VS_NO_OUTCOME;
  skin_arrays a, b;
  vs_node node = VS_NO_NODE;
  const char* name = NULL;
  path_in(scene_path, sizeof scene_path, work_folder, "tube.json");
  path_in(obj_path, sizeof obj_path, work_folder, "tube.obj");
  CHECK_OK(make_tube(&scene, 4, 7, 0.2f));
  /* The scene goes out to a file and back, and both copies are then skinned. Comparing the skins
     and not the text catches any loss in the data the command uses, whatever form the file has. */
  CHECK_OK(vs_scene_write_file(scene, scene_path));
  CHECK_OK(vs_scene_read_file(scene_path, &back));
  CHECK_OK(vs_skin(scene, 0, &first));
  CHECK_OK(vs_skin(back, 0, &second));
  CHECK_OK(skin_arrays_of(first, &a));
  CHECK_OK(skin_arrays_of(second, &b));
  CHECK(same_skin(&a, &b));
  CHECK_OK(vs_scene_selection(back, &node));
  /* The selection is stored in the file, so the scene read back has Tube selected without a call
     to select it. */
  CHECK_OK(vs_node_info(back, node, NULL, NULL, &name));
  CHECK_TEXT("Tube", name);
  { /* its nested nodes found by their names, each under its group; no node past the last */
    vs_node upper = VS_NO_NODE, s2 = VS_NO_NODE, parent = VS_NO_NODE;
    size_t count = 0;
    CHECK_OK(vs_scene_find_node(back, "Upper", &upper));
    CHECK_OK(vs_scene_find_node(back, "S2", &s2));
    CHECK_OK(vs_node_info(back, s2, NULL, &parent, &name));
    CHECK(vs_same_node(parent, upper) && !vs_same_node(upper, VS_NO_NODE));
    CHECK_TEXT("S2", name);
    CHECK_OK(vs_scene_node_count(back, &count));
    CHECK(count == 6); /* Tube, S0, Upper, S1, S2, S3 */
    /* Indices run from 0 to count - 1, so the count itself is the first one refused and count - 1
       must still give S3. */
    CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_node_at(back, count, &node));
    CHECK_OK(vs_scene_node_at(back, count - 1, &node));
    CHECK_OK(vs_node_info(back, node, NULL, &parent, &name));
    CHECK(vs_same_node(parent, upper));
    CHECK_TEXT("S3", name);
  }
  CHECK_OK(vs_outcome_write_obj(first, obj_path));
  {
    /* Opened in binary mode so that the bytes are seen as they were written. The file has to begin
       with a vertex line, which test_descriptor_outputs uses to find where the OBJ starts. */
    FILE* file = fopen(obj_path, "rb");
    char line[128] = "";
    CHECK(file != NULL);
    if (file != NULL) {
      CHECK(fgets(line, sizeof line, file) != NULL && strncmp(line, "v ", 2) == 0);
      fclose(file);
    }
  }
  CHECK_OK(vs_outcome_free(first));
  CHECK_OK(vs_outcome_free(second));
  /* The variable is used again below for the bundled example, so this scene has to be freed before
     its handle is overwritten. */
  CHECK_OK(vs_scene_free(back));

  /* Text in memory, in both formats. */
  {
    /* Group G holds a ring of 3 points and one of 4, so the two sections cannot be joined and the
       command has something definite to report. */
    static const char json[] = "{\"selection\": \"G\", \"nodes\": [{\"name\": \"G\", \"type\": \"group\", "
                               "\"children\": [{\"name\": \"A\", \"type\": \"polyhedron\", \"vertices\": "
                               "[[1,0,0],[0,1,0],[-1,0,0]]}, {\"name\": \"B\", \"type\": \"polyhedron\", "
                               "\"vertices\": [[1,0,1],[0,1,1],[-1,0,1],[0,-1,1]]}]}]}";
    /* The same two sections as OBJ text. Each "o" line starts a section, and vertex numbers start
       at 1 and run on through the whole text, so the face of B names 4 to 7 and not 1 to 4. */
    static const char obj[] = "o A\nv 1 0 0\nv 0 1 0\nv -1 0 0\nf 1 2 3\no B\nv 1 0 1\nv 0 1 1\nv -1 0 1\n"
                              "v 0 -1 1\nf 4 5 6 7\n";
    vs_outcome from_json = VS_NO_OUTCOME, from_obj = VS_NO_OUTCOME;
    int32_t result = -1, code = 0;
    CHECK_OK(vs_scene_read_text(json, sizeof json - 1, VS_FORMAT_SCENE_FILE, "inline.json", &text_scene));
    CHECK_OK(vs_skin(text_scene, 0, &from_json));
    /* The outcome is read further down, after the scene it came from has been freed, and the
       variable is free for the next scene. */
    CHECK_OK(vs_scene_free(text_scene));
    CHECK_OK(vs_scene_read_text(obj, sizeof obj - 1, VS_FORMAT_OBJ_SECTIONS, "inline", &text_scene));
    /* OBJ text has no group of its own in this example, yet a node with the source name "inline"
       has to exist in the scene that was read. */
    CHECK_OK(vs_scene_find_node(text_scene, "inline", &node));
    CHECK_OK(vs_skin(text_scene, 0, &from_obj));
    /* A triangle and a square: both readers give the same scene, so the same report. */
    CHECK_OK(vs_outcome_result(from_json, &result, &code));
    CHECK(result == VS_SKIN_ERROR_REPORTED && code == VS_SKIN_VERTEX_COUNT_MISMATCH);
    CHECK_OK(vs_outcome_result(from_obj, &result, &code));
    CHECK(result == VS_SKIN_ERROR_REPORTED && code == VS_SKIN_VERTEX_COUNT_MISMATCH);
    CHECK_OK(vs_outcome_free(from_json));
    CHECK_OK(vs_outcome_free(from_obj));
    CHECK_OK(vs_scene_free(text_scene));
  }

  /* The bundled OBJ sections. */
  path_in(example, sizeof example, examples_folder, "bottle.obj");
  /* Nothing selects a node between reading and skinning, so the OBJ reader has to leave its
     sections selected for the command to find them. */
  CHECK_OK(vs_scene_read_file(example, &back));
  CHECK_OK(vs_skin(back, 0, &first));
  {
    int32_t result = -1;
    CHECK_OK(vs_outcome_result(first, &result, NULL));
    CHECK(result == VS_SKIN_MADE);
  }
  CHECK_OK(vs_outcome_free(first));
  CHECK_OK(vs_scene_free(back));
  CHECK_OK(vs_scene_free(scene));
}

#if !defined(_WIN32)
/* Everything in the pipe `fd` once its writers are gone, into `text` (at most `size` - 1 bytes and a NUL);
 * the byte count. */
static size_t read_pipe(int fd, char* text, size_t size) {
  size_t length = 0;
  ssize_t got;
  /* A pipe may hand over less than was asked for, so the read repeats until it returns 0, fails,
     or the buffer is full. 0 comes only when every writing end is closed: a caller that keeps its
     own open would wait here without end. */
  while (length + 1 < size && (got = read(fd, text + length, size - 1 - length)) > 0)
    length += (size_t)got;
  text[length] = '\0';
  return length;
}

/* Both writers write into a pipe named by its descriptor (/dev/fd/N, /proc/self/fd/N) as they write a
 * file, and leave the caller's descriptor open. */
static void test_descriptor_outputs(void) {
  /* Static because two buffers of 65536 bytes would weigh on the stack. Both outputs are written
     before anything is read, so together they also have to fit into the pipe's own buffer, and the
     tube is kept small. */
  static char text[1 << 16], file_text[1 << 16];
  static const char* const forms[] = {"/dev/fd/%d", "/proc/self/fd/%d"};
  char path[64], file_path[1024];
  vs_scene scene = VS_NO_SCENE, back = VS_NO_SCENE;
  vs_outcome outcome = VS_NO_OUTCOME, again = VS_NO_OUTCOME;
  skin_arrays a, b;
  size_t form, length;
  CHECK_OK(make_tube(&scene, 4, 7, 0.2f));
  CHECK_OK(vs_skin(scene, 0, &outcome));
  for (form = 0; form < sizeof forms / sizeof forms[0]; ++form) {
    int ends[2];
    FILE* file;
    CHECK(pipe(ends) == 0);
    /* The path is made from the number of the writing end, so each form opens the same pipe by
       another name. */
    snprintf(path, sizeof path, forms[form], ends[1]);
    /* The scene file: read back from what came through, it skins to the same skin. */
    CHECK_OK(vs_scene_write_file(scene, path));
    /* fcntl gives -1 for a closed descriptor, so this shows that the writer closed what it opened
       itself and not the caller's end. The second writer needs that end still open. */
    CHECK(fcntl(ends[1], F_GETFD) != -1);
    CHECK_OK(vs_outcome_write_obj(outcome, path));
    CHECK(fcntl(ends[1], F_GETFD) != -1);
    /* Has to come before the reading: while this end is open, read_pipe would never see the end of
       the data. */
    close(ends[1]);
    length = read_pipe(ends[0], text, sizeof text);
    close(ends[0]);
    /* The scene, then the OBJ, each whole: the OBJ's first line follows the scene's last brace. */
    {
      /* Finds the seam between the two outputs. The match begins at the scene's last brace, so obj
         + 2 is the "v" of the OBJ and everything before it, the brace and its newline included, is
         the scene. */
      const char* obj = strstr(text, "}\nv ");
      CHECK(obj != NULL);
      if (obj == NULL)
        continue;
      CHECK_OK(vs_scene_read_text(text, (size_t)(obj + 2 - text), VS_FORMAT_SCENE_FILE, "pipe.json", &back));
      CHECK_OK(vs_skin(back, 0, &again));
      CHECK_OK(skin_arrays_of(outcome, &a));
      CHECK_OK(skin_arrays_of(again, &b));
      CHECK(same_skin(&a, &b));
      CHECK_OK(vs_outcome_free(again));
      CHECK_OK(vs_scene_free(back));
      /* The OBJ part is the file the writer makes. */
      path_in(file_path, sizeof file_path, work_folder, "descriptor.obj");
      /* The same outcome written to an ordinary file serves as the reference for the part that
         came through the pipe. */
      CHECK_OK(vs_outcome_write_obj(outcome, file_path));
      file = fopen(file_path, "rb");
      CHECK(file != NULL);
      if (file != NULL) {
        const size_t file_length = fread(file_text, 1, sizeof file_text - 1, file);
        fclose(file);
        /* The OBJ part is what remains of the bytes after the scene, so its length is length -
           (obj + 2 - text). The length is compared first, which keeps memcmp within the text that
           was read. */
        CHECK(file_length == length - (size_t)(obj + 2 - text) &&
              memcmp(file_text, obj + 2, file_length) == 0);
      }
    }
  }
  CHECK_OK(vs_outcome_free(outcome));
  CHECK_OK(vs_scene_free(scene));
}
#endif

/* Every refusal leaves the scene as it was: its nodes, and the skin a command makes of it. */
/* 1 when two polyhedra have the same name, parent's name, geometry, transform and axes, bit for bit. */
static int same_polyhedron(vs_scene a, vs_node node_a, vs_scene b, vs_node node_b) {
  const float *va = NULL, *vb = NULL;
  const uint32_t *sa = NULL, *sb = NULL;
  const int32_t *ca = NULL, *cb = NULL;
  size_t nva = 0, nvb = 0, nfa = 0, nfb = 0, nca = 0, ncb = 0;
  float ta[12], tb[12], aa[12], ab[12];
  const char *name_a = NULL, *name_b = NULL;
  /* A node that is not a polyhedron, or any other refused call, makes the answer 0 and leaves the
     arrays unread. */
  if (vs_node_info(a, node_a, NULL, NULL, &name_a) != VS_OK ||
      vs_node_info(b, node_b, NULL, NULL, &name_b) != VS_OK ||
      vs_node_polyhedron(a, node_a, &va, &nva, &sa, &nfa, &ca, &nca, ta, aa) != VS_OK ||
      vs_node_polyhedron(b, node_b, &vb, &nvb, &sb, &nfb, &cb, &ncb, tb, ab) != VS_OK)
    return 0;
  /* The counts are compared before the contents because the memcmp sizes come from the first
     polyhedron alone. An empty array is skipped, so a null pointer is not passed to memcmp.
     Comparing bytes also tells 0 from -0, which == would not. */
  return strcmp(name_a, name_b) == 0 && nva == nvb && nfa == nfb && nca == ncb &&
         (nva == 0 || memcmp(va, vb, nva * 3 * sizeof(float)) == 0) &&
         (nfa == 0 || memcmp(sa, sb, nfa * sizeof(uint32_t)) == 0) &&
         (nca == 0 || memcmp(ca, cb, nca * sizeof(int32_t)) == 0) && memcmp(ta, tb, sizeof ta) == 0 &&
         memcmp(aa, ab, sizeof aa) == 0;
}

/* Polyhedra added in one call from stacked arrays are those of one call each, and skin alike. */
static void test_batch(void) {
  /* Four sections of 4, stacked; the second's faces are given (its ring from vertex 1, and the reverse). */
  static const float vertices[48] = {1, 0, 0,  0, 1, 0, -1, 0, 0, 0, -1, 0, 2, 0, 1,  0,
                                     2, 1, -2, 0, 1, 0, -2, 1, 3, 0, 2,  0, 3, 2, -3, 0,
                                     2, 0, -3, 2, 4, 0, 3,  0, 4, 3, -4, 0, 3, 0, -4, 3};
  /* Each section takes 4 points of 3 floats, so section i begins at vertices + 12 * i. The rings
     have radii 1, 2, 3 and 4 at heights 0 to 3. */
  static const size_t vertex_counts[4] = {4, 4, 4, 4};
  /* 0 stands for the default faces. Sections with 0 take nothing from the stacked sizes and
     corners, so those two arrays hold the data of section B alone. */
  static const size_t face_counts[4] = {0, 2, 0, 0};
  static const uint32_t face_sizes[2] = {4, 4};
  /* Corner numbers count from the start of their own section and not from the start of the stacked
     vertices: B's run from 0 to 3 although its points are numbers 4 to 7 of the array. */
  static const int32_t corners[8] = {1, 2, 3, 0, 0, 3, 2, 1};
  static const char* const names[4] = {"A", "B", NULL, "D"};
  float transforms[48], axes[48];
  vs_scene batch = VS_NO_SCENE, single = VS_NO_SCENE;
  vs_node group_batch = VS_NO_NODE, group_single = VS_NO_NODE, nodes[4] = {{0}, {0}, {0}, {0}},
          node = VS_NO_NODE;
  vs_outcome outcome_batch = VS_NO_OUTCOME, outcome_single = VS_NO_OUTCOME;
  skin_arrays skin_batch, skin_single;
  size_t i, count = 0;
  for (i = 0; i < 48; ++i) { /* each its own turn and place */
    /* The diagonal at 0, 5 and 10 is 1, and entry 1 differs in each section: 0.001, 0.013, 0.025
       and 0.037. A transform taken from the wrong offset would therefore not match. */
    transforms[i] = (i % 12 == 0 || i % 12 == 5 || i % 12 == 10) ? 1.0f
                    : (i % 12 == 1)                              ? 0.001f * (float)i
                                                                 : 0.0f;
    /* The same idea in the layout of axes: the diagonal is at 3, 7 and 11, and entry 2 is i / 7,
       which gives 2/7, 2, 26/7 and 38/7. */
    axes[i] = (i % 12 == 3 || i % 12 == 7 || i % 12 == 11) ? 1.0f : (i % 12 == 2) ? (float)i / 7.0f : 0.0f;
  }
  CHECK_OK(vs_scene_new(&batch));
  CHECK_OK(vs_scene_new(&single));
  CHECK_OK(vs_scene_add_group(batch, VS_NO_NODE, "G", NULL, &group_batch));
  CHECK_OK(vs_scene_add_group(single, VS_NO_NODE, "G", NULL, &group_single));
  CHECK_OK(vs_scene_add_polyhedra(batch, group_batch, 4, names, vertices, vertex_counts, face_counts,
                                  face_sizes, corners, transforms, axes, nodes));
  for (i = 0; i < 4; ++i) {
    /* Adds the same section by itself, with pointers moved to where its part of the stacked arrays
       begins. Sizes and corners are passed for section 1 alone, the one that has faces of its own. */
    CHECK_OK(vs_scene_add_polyhedron(single, group_single, names[i], vertices + 12 * i, 4,
                                     i == 1 ? face_sizes : NULL, face_counts[i], i == 1 ? corners : NULL,
                                     transforms + 12 * i, axes + 12 * i, &node));
    CHECK(!vs_same_node(nodes[i], VS_NO_NODE) && same_polyhedron(batch, nodes[i], single, node));
  }
  CHECK_OK(vs_scene_node_count(batch, &count));
  CHECK(count == 5);
  /* The handles come back in the order of the input, so the last one has to be the node named "D". */
  CHECK_OK(vs_scene_find_node(batch, "D", &node));
  CHECK(vs_same_node(node, nodes[3]));
  /* The third name was null, so this node cannot be looked up by name. Its handle is the way to
     reach it and to see that it went under the group. */
  CHECK_OK(vs_node_info(batch, nodes[2], NULL, &node, NULL));
  CHECK(vs_same_node(node, group_batch));
  CHECK_OK(vs_scene_select(batch, group_batch));
  CHECK_OK(vs_scene_select(single, group_single));
  CHECK_OK(vs_skin(batch, VS_APPLY_AXES_ROTATION, &outcome_batch));
  CHECK_OK(vs_skin(single, VS_APPLY_AXES_ROTATION, &outcome_single));
  CHECK_OK(skin_arrays_of(outcome_batch, &skin_batch));
  CHECK_OK(skin_arrays_of(outcome_single, &skin_single));
  /* 4 rings make 3 bands of 4 faces, and the two ends add 2, so 14 faces. */
  CHECK(skin_batch.face_count == 3 * 4 + 2 && same_skin(&skin_batch, &skin_single));
  CHECK_OK(vs_outcome_free(outcome_batch));
  CHECK_OK(vs_outcome_free(outcome_single));

  /* No names, transforms, axes or faces given: unnamed sections at identity; count 0 adds nothing. */
  CHECK_OK(
      vs_scene_add_polyhedra(batch, VS_NO_NODE, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL));
  /* Passing VS_NO_NODE as the parent puts the two sections at the root. These vertices are already
     used by the group's sections, which is allowed, since only names have to differ. */
  CHECK_OK(vs_scene_add_polyhedra(batch, VS_NO_NODE, 2, NULL, vertices, vertex_counts, NULL, NULL, NULL, NULL,
                                  NULL, nodes));
  /* The single scene gets the second of the two sections, at vertices + 12, because that is the
     one whose offset could go wrong. */
  CHECK_OK(
      vs_scene_add_polyhedron(single, VS_NO_NODE, NULL, vertices + 12, 4, NULL, 0, NULL, NULL, NULL, &node));
  CHECK(same_polyhedron(batch, nodes[1], single, node));
  CHECK_OK(vs_node_info(batch, nodes[1], NULL, &node, NULL));
  CHECK(vs_same_node(node, VS_NO_NODE));

  /* Face counts that differ from one polyhedron to the next (1, 2, 2): each takes its own sizes and
   * corners from the stacked arrays, as when added one by one. */
  {
    /* The sizes split as 4, then 4 and 4, then 3 and 4, so the corners split as 4 + 8 + 7 = 19.
       The unequal parts make a wrong step through either array visible. */
    static const size_t counts[3] = {4, 4, 4}, faces_of[3] = {1, 2, 2};
    static const uint32_t sizes[5] = {4, 4, 4, 3, 4};
    static const int32_t stacked[19] = {0, 1, 2, 3, 1, 2, 3, 0, 0, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0};
    vs_node three[3] = {{0}, {0}, {0}};
    /* face and corner mark where the current polyhedron's part begins. Going into the three rounds
       they are 0 and 0, then 1 and 4, then 3 and 12. */
    size_t p, face = 0, corner = 0, f;
    CHECK_OK(vs_scene_add_polyhedra(batch, VS_NO_NODE, 3, NULL, vertices, counts, faces_of, sizes, stacked,
                                    NULL, NULL, three));
    for (p = 0; p < 3; ++p) {
      CHECK_OK(vs_scene_add_polyhedron(single, VS_NO_NODE, NULL, vertices + 12 * p, 4, sizes + face,
                                       faces_of[p], stacked + corner, NULL, NULL, &node));
      CHECK(!vs_same_node(three[p], VS_NO_NODE) && same_polyhedron(batch, three[p], single, node));
      for (f = 0; f < faces_of[p]; ++f)
        corner += sizes[face + f];
      /* Moved on after the loop above, which still needs the old value to add up this polyhedron's
         corners. */
      face += faces_of[p];
    }
  }

  /* Refusals: each names the polyhedron at fault, and none of the call's polyhedra is added. */
  {
    /* The wrong corner sits at the very end, at the very start and in the middle of the list, so a
       check that skips an end would be caught. 4 is one past the last vertex of a section of 4,
       and -1 is below the first. */
    static const int32_t out_of_range[8] = {1, 2, 3, 0, 0, 3, 2, 4};
    static const int32_t out_of_range_first[8] = {4, 2, 3, 0, 0, 3, 2, 1};
    static const int32_t out_of_range_between[8] = {1, 2, 3, 0, 0, -1, 2, 1};
    /* The name is given twice within one call, so comparing with the names already in the scene
       would not find it. The second use is the one to be blamed, hence polyhedron 2 in the
       message. */
    static const char* const twice[3] = {"X", NULL, "X"};
    /* "A" was taken by the first batch. "Y" comes before it and is free, so it shows whether
       polyhedra ahead of the faulty one are held back as well. */
    static const char* const taken[3] = {"Y", "A", "Z"};
    /* One vertex over the limit of 16777216. The array holds nowhere near that many, so the
       refusal has to come before the vertices are read. */
    static const size_t too_many[3] = {4, (size_t)VS_MAX_VERTICES + 1, 4};
    /* Gives faces to the middle polyhedron alone, so a message that names polyhedron 1 shows that
       the polyhedra without faces were counted too. */
    static const size_t faced[3] = {0, 2, 0};
    /* Not static, because the parent handles are known only at run time. A case names the status
       and a piece of the message, which leaves the rest of the wording free to change. */
    const struct {
      vs_node parent;
      size_t count;
      const char* const* names;
      const float* vertices;
      const size_t* vertex_counts;
      const size_t* face_counts;
      const int32_t* corners;
      int32_t status;
      const char* message; /* a part of the message */
    } cases[] = {
        {group_batch, 3, NULL, vertices, vertex_counts, faced, out_of_range, VS_ERR_INVALID_ARGUMENT,
         "polyhedron 1: corner 3 of face 1 names vertex 4"},
        {group_batch, 3, NULL, vertices, vertex_counts, faced, out_of_range_first, VS_ERR_INVALID_ARGUMENT,
         "polyhedron 1: corner 0 of face 0 names vertex 4"},
        {group_batch, 3, NULL, vertices, vertex_counts, faced, out_of_range_between, VS_ERR_INVALID_ARGUMENT,
         "polyhedron 1: corner 1 of face 1 names vertex -1"},
        {group_batch, 3, twice, vertices, vertex_counts, NULL, NULL, VS_ERR_INVALID_ARGUMENT,
         "polyhedron 2: the name \"X\" is given twice"},
        {group_batch, 3, taken, vertices, vertex_counts, NULL, NULL, VS_ERR_INVALID_ARGUMENT,
         "polyhedron 1: the name \"A\" is already used"},
        {group_batch, 3, NULL, vertices, too_many, NULL, NULL, VS_ERR_LIMIT,
         "polyhedron 1: vertex_count 16777217"},
        {group_batch, 3, NULL, NULL, vertex_counts, NULL, NULL, VS_ERR_NULL_ARGUMENT,
         "polyhedron 0: vertices is a null pointer"},
        {group_batch, 3, NULL, vertices, vertex_counts, faced, NULL, VS_ERR_NULL_ARGUMENT,
         "polyhedron 1: corners is a null pointer"},
        {group_batch, 3, NULL, vertices, NULL, NULL, NULL, VS_ERR_NULL_ARGUMENT,
         "vertex_counts is a null pointer"},
        {nodes[0], 3, NULL, vertices, vertex_counts, NULL, NULL, VS_ERR_INVALID_ARGUMENT, "is not a group"},
        {group_batch, (size_t)VS_MAX_NODES, NULL, vertices, vertex_counts, NULL, NULL, VS_ERR_LIMIT,
         "more than 16777216 nodes"},
    };
    size_t before = 0, after = 0, c;
    CHECK_OK(vs_scene_node_count(batch, &before));
    for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
      vs_node untouched[3] = {{0}, {0}, {0}};
      /* The last case asks for as many nodes as a scene may hold, on top of those already there,
         with arrays made for a handful. It has to be refused on the count alone, before an array
         or the output is touched. */
      CHECK_REFUSED(cases[c].status,
                    vs_scene_add_polyhedra(batch, cases[c].parent, cases[c].count, cases[c].names,
                                           cases[c].vertices, cases[c].vertex_counts, cases[c].face_counts,
                                           face_sizes, cases[c].corners, NULL, NULL, untouched));
      /* Printed by hand so that the case number and both texts appear, and added to the same tally
         as the CHECK macros use. */
      if (strstr(vs_last_error(), cases[c].message) == NULL) {
        ++check_failures;
        fprintf(stderr, "batch refusal %u: \"%s\" does not say \"%s\"\n", (unsigned)c, vs_last_error(),
                cases[c].message);
      }
      /* The outputs stay empty even for polyhedra that came before the faulty one, so a caller
         cannot be left with handles to nodes that were not added. */
      CHECK(vs_same_node(untouched[0], VS_NO_NODE) && vs_same_node(untouched[1], VS_NO_NODE) &&
            vs_same_node(untouched[2], VS_NO_NODE));
    }
    CHECK_OK(vs_scene_node_count(batch, &after));
    CHECK(after == before);
    /* "X" and "Y" were acceptable until a later polyhedron was refused. They must not stay behind
       as used names either. */
    CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node(batch, "X", &node));
    CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node(batch, "Y", &node));
  }
  CHECK_OK(vs_scene_free(batch));
  CHECK_OK(vs_scene_free(single));
}

/* The skin of `count` sections through a scene of the caller's: a group holding them, selected. */
static vs_outcome skin_through_scene(const float* vertices, const size_t* vertex_counts, size_t count,
                                     uint32_t flags) {
  vs_scene scene = VS_NO_SCENE;
  vs_node group = VS_NO_NODE;
  vs_outcome outcome = VS_NO_OUTCOME;
  CHECK_OK(vs_scene_new(&scene));
  CHECK_OK(vs_scene_add_group(scene, VS_NO_NODE, NULL, NULL, &group));
  /* Null names, faces, transforms and axes give unnamed sections with default placement, which is
     what sections passed without a scene are compared with. */
  CHECK_OK(vs_scene_add_polyhedra(scene, group, count, NULL, vertices, vertex_counts, NULL, NULL, NULL, NULL,
                                  NULL, NULL));
  CHECK_OK(vs_scene_select(scene, group));
  CHECK_OK(vs_skin(scene, flags, &outcome));
  /* The scene ends here and the outcome lives on, so the caller has one handle to free. If a step
     failed, the handle returned is still VS_NO_OUTCOME. */
  CHECK_OK(vs_scene_free(scene));
  return outcome;
}

/* Two outcomes alike in every field: how the command ended, its message, sections, ring starts, the skin's
 * arrays, face sizes and axes. */
static int same_outcome(vs_outcome a, vs_outcome b) {
  /* The two sides start from different values, so an output that a call left unwritten would make
     the outcomes differ and not agree by accident. */
  int32_t result_a = -1, result_b = -2, code_a = 1, code_b = 2;
  const char *text_a = NULL, *text_b = NULL;
  uint32_t sections_a = 0, sections_b = 1, ring_a = 0, ring_b = 1;
  const int32_t *starts_a = NULL, *starts_b = NULL;
  skin_arrays skin_a, skin_b;
  const uint32_t *sizes_a = NULL, *sizes_b = NULL;
  float axes_a[12], axes_b[12];
  if (vs_outcome_result(a, &result_a, &code_a) != VS_OK ||
      vs_outcome_result(b, &result_b, &code_b) != VS_OK || vs_outcome_message(a, &text_a) != VS_OK ||
      vs_outcome_message(b, &text_b) != VS_OK ||
      vs_outcome_sections(a, &sections_a, &ring_a, &starts_a) != VS_OK ||
      vs_outcome_sections(b, &sections_b, &ring_b, &starts_b) != VS_OK)
    return 0;
  /* The number of sections is compared before their starts, because memcmp takes its length from
     the first outcome. With no sections the starts are not looked at, as their pointers may be
     null. */
  if (result_a != result_b || code_a != code_b || strcmp(text_a, text_b) != 0 || sections_a != sections_b ||
      ring_a != ring_b || (sections_a > 0 && memcmp(starts_a, starts_b, sections_a * sizeof(int32_t)) != 0))
    return 0;
  /* Without a skin there is nothing more to compare, and the readers below would answer
     VS_ERR_NO_SKIN and make two equal outcomes look different. */
  if (result_a != VS_SKIN_MADE)
    return 1;
  /* The order counts: the face sizes are compared over the first skin's face count for both
     arrays, so same_skin has to agree first. */
  return skin_arrays_of(a, &skin_a) == VS_OK && skin_arrays_of(b, &skin_b) == VS_OK &&
         same_skin(&skin_a, &skin_b) && vs_outcome_face_sizes(a, &sizes_a) == VS_OK &&
         vs_outcome_face_sizes(b, &sizes_b) == VS_OK &&
         memcmp(sizes_a, sizes_b, skin_a.face_count * sizeof(uint32_t)) == 0 &&
         vs_outcome_axes(a, axes_a, NULL) == VS_OK && vs_outcome_axes(b, axes_b, NULL) == VS_OK &&
         memcmp(axes_a, axes_b, sizeof axes_a) == 0;
}

/* vs_outcome_read gives in one call what the outcome's readers give one by one (the same pointers, counts
 * and values), for a skin made or refused, with its face sizes not yet made and then made. */
static int read_matches_readers(vs_outcome outcome) {
  vs_outcome_data data, again;
  int32_t result = -1, code = -1;
  const char* text = NULL;
  uint32_t sections = 0, ring = 0;
  const int32_t* starts = NULL;
  const float* xyz = NULL;
  const int32_t* corners = NULL;
  const uint32_t* sizes = NULL;
  size_t vertex_count = 0, corner_count = 0, face_count = 0;
  float axes[12], transform[12];
  /* Filled with a pattern that is neither null nor zero, so a field that vs_outcome_read forgets
     stands out, above all in the case without a skin, where zeros are expected. */
  memset(&data, 0x5a, sizeof data);
  if (vs_outcome_read(outcome, &data) != VS_OK || vs_outcome_result(outcome, &result, &code) != VS_OK ||
      vs_outcome_message(outcome, &text) != VS_OK ||
      vs_outcome_sections(outcome, &sections, &ring, &starts) != VS_OK)
    return 0;
  /* The message and the starts are compared as pointers: both ways of reading have to show the
     same storage and not equal copies. */
  if (data.result != result || data.error_code != code || data.message != text ||
      data.section_count != sections || data.ring_vertex_count != ring || data.ring_starts != starts)
    return 0;
  /* Without a skin, the call still succeeds, and every field about the skin has to be null or zero
     in place of the pattern filled in above. */
  if (result != VS_SKIN_MADE) {
    static const float zeros[12] = {0};
    return data.vertices == NULL && data.vertex_count == 0 && data.corners == NULL &&
           data.corner_count == 0 && data.face_count == 0 && data.face_sizes == NULL &&
           memcmp(data.axes, zeros, sizeof zeros) == 0 && memcmp(data.transform, zeros, sizeof zeros) == 0;
  }
  /* Asked for only now, since these readers refuse an outcome that has no skin. */
  if (vs_outcome_vertices(outcome, &xyz, &vertex_count) != VS_OK ||
      vs_outcome_faces(outcome, &corners, &corner_count, &face_count) != VS_OK ||
      vs_outcome_axes(outcome, axes, transform) != VS_OK)
    return 0;
  /* Axes and transforms are copied into the caller's memory, so they are compared by content,
     while the arrays are compared by address. */
  if (data.vertices != xyz || data.vertex_count != vertex_count || data.corners != corners ||
      data.corner_count != corner_count || data.face_count != face_count ||
      memcmp(data.axes, axes, sizeof axes) != 0 || memcmp(data.transform, transform, sizeof transform) != 0)
    return 0;
  /* The face sizes once made are given by the next read, the same array. */
  if (vs_outcome_face_sizes(outcome, &sizes) != VS_OK ||
      (data.face_sizes != NULL && data.face_sizes != sizes) || vs_outcome_read(outcome, &again) != VS_OK ||
      again.face_sizes != sizes)
    return 0;
  /* The vertices, corners and face sizes one after another in one block. */
  return (const void*)corners == (const void*)(xyz + 3 * vertex_count) &&
         (const void*)sizes == (const void*)(corners + corner_count);
}

/* Sections skinned in one call give what the same sections give through a scene, made or refused by the
 * command, with each flag; the call's own refusals. */
static void test_skin_sections(void) {
  /* Enumerators can size arrays in C, where a const int could not. The largest case uses 5 rings
     of 7, which is 35 of the 42 points there is room for. */
  enum { MostSections = 6, MostRing = 7 };
  /* Besides two tubes, the cases cover no sections, a single one, unequal rings and empty rings.
     Whatever the command makes of them, both routes have to end in the same way, so no expected
     result is listed. */
  static const struct {
    const char* what;
    size_t count;
    size_t ring[MostSections];
    float twist;
  } cases[] = {
      {"a tube of 5 rings of 7", 5, {7, 7, 7, 7, 7}, 0.3f},
      {"a tube of 2 rings of 3", 2, {3, 3}, 0.0f},
      {"no sections", 0, {0}, 0.0f},
      {"one section", 1, {5}, 0.0f},
      {"rings of differing counts", 3, {4, 4, 5}, 0.1f},
      {"rings without points", 2, {0, 0}, 0.0f},
  };
  static const uint32_t flag_sets[] = {0, VS_APPLY_AXES_ROTATION, VS_MAKE_FACE_SIZES,
                                       VS_APPLY_AXES_ROTATION | VS_MAKE_FACE_SIZES};
  float vertices[3 * MostSections * MostRing];
  size_t c, f;
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    /* at counts the points written across all rings of the case. It is the write position, and
       later it tells whether the case has any points. */
    size_t s, v, at = 0;
    for (s = 0; s < cases[c].count; ++s)
      for (v = 0; v < cases[c].ring[s]; ++v, ++at) {
        /* A full turn divided by the ring's points, plus a twist that grows with the section. In
           the first case, point 1 of section 2 lies at 6.2832 / 7 + 2 * 0.3, about 1.498. */
        const double angle =
            6.283185307179586 * (double)v / (double)cases[c].ring[s] + (double)s * cases[c].twist;
        /* The width grows by 1/7 per section while the depth stays 0.8, and the height creeps up
           by 0.01 per point. The rings are thus neither round nor flat, and the values do not come
           out even, so the two routes must agree on untidy numbers too. */
        vertices[3 * at] = (float)((1.0 + (double)s / 7.0) * cos(angle));
        vertices[3 * at + 1] = (float)(0.8 * sin(angle));
        vertices[3 * at + 2] = (float)s * 0.5f + (float)v * 0.01f;
      }
    for (f = 0; f < sizeof flag_sets / sizeof flag_sets[0]; ++f) {
      /* vs_skin refuses bits other than the rotation flag, so the request for face sizes goes to
         the one call alone. It should not change the outcome apart from when the sizes are made. */
      const uint32_t scene_flags = flag_sets[f] & VS_APPLY_AXES_ROTATION;
      vs_outcome one_call = VS_NO_OUTCOME;
      /* A case without points passes null for the vertices. That is accepted when every ring is
         empty, although null is refused as soon as a section has points. */
      const vs_outcome through_scene =
          skin_through_scene(at > 0 ? vertices : NULL, cases[c].ring, cases[c].count, scene_flags);
      CHECK_OK(vs_skin_sections(at > 0 ? vertices : NULL, cases[c].count > 0 ? cases[c].ring : NULL,
                                cases[c].count, flag_sets[f], &one_call));
      /* Has to run before same_outcome, which asks both outcomes for their face sizes and so has
         them made. After that, the state in which they are not yet made could no longer be tested. */
      if (!read_matches_readers(one_call) || !read_matches_readers(through_scene)) {
        ++check_failures;
        fprintf(stderr, "%s, flags %u: vs_outcome_read differs from the outcome's readers\n", cases[c].what,
                (unsigned)flag_sets[f]);
      }
      if (!same_outcome(one_call, through_scene)) {
        ++check_failures;
        fprintf(stderr, "%s, flags %u: the one call's outcome differs from the scene's\n", cases[c].what,
                (unsigned)flag_sets[f]);
      }
      CHECK_OK(vs_outcome_free(one_call));
      CHECK_OK(vs_outcome_free(through_scene));
    }
  }
  {
    const size_t counts[2] = {3, 3};
    /* One vertex over the limit in a single section, so the refusal can be tied to section 0 in
       the message. */
    const size_t huge[1] = {(size_t)VS_MAX_VERTICES + 1};
    vs_outcome outcome = VS_NO_OUTCOME;
    CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_skin_sections(vertices, counts, 2, 0, NULL));
    /* 4 is a bit outside both flags this call knows, and it is refused and not ignored. */
    CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_skin_sections(vertices, counts, 2, 4, &outcome));
    CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_skin_sections(vertices, NULL, 2, 0, &outcome));
    /* The missing vertices are blamed on section 0, the first one that needs points, as the
       message check below shows. */
    CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_skin_sections(NULL, counts, 2, 0, &outcome));
    CHECK(strncmp(vs_last_error(), "section 0: ", 11) == 0);
    CHECK_REFUSED(VS_ERR_LIMIT, vs_skin_sections(vertices, huge, 1, 0, &outcome));
    CHECK(strncmp(vs_last_error(), "section 0: ", 11) == 0);
    /* The count is checked before any of its entries is read. */
    CHECK_REFUSED(VS_ERR_LIMIT, vs_skin_sections(vertices, counts, (size_t)VS_MAX_NODES, 0, &outcome));
    /* None of the refused calls above may have written an outcome. */
    CHECK(vs_same_outcome(outcome, VS_NO_OUTCOME));
  }
  {
    /* A read of the face sizes as VS_MAKE_FACE_SIZES made them, and the read's refusals. */
    const size_t counts[2] = {3, 3};
    vs_outcome outcome = VS_NO_OUTCOME;
    vs_outcome_data data;
    /* The points are left over from the loop above. The checks below depend on the counts and not
       on where the points lie, so any six points that can be skinned will do. */
    CHECK_OK(vs_skin_sections(vertices, counts, 2, VS_MAKE_FACE_SIZES, &outcome));
    CHECK_OK(vs_outcome_read(outcome, &data));
    /* 2 rings of 3 give one band of 3 faces and 2 ends, 5 in all. The band's faces come first with
       4 corners each and the ends last with 3, so entry 0 is 4 and entry 4 is 3. */
    CHECK(data.face_sizes != NULL && data.face_count == 5 && data.face_sizes[0] == 4 &&
          data.face_sizes[4] == 3);
    CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_outcome_read(outcome, NULL));
    CHECK_OK(vs_outcome_free(outcome));
    /* The read above filled the struct, so the pattern is put back to show whether a refused read
       writes anything. */
    memset(&data, 0x5a, sizeof data);
    CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_outcome_read(outcome, &data));
    CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_outcome_read(VS_NO_OUTCOME, &data));
    CHECK(data.result == 0x5a5a5a5a); /* a refused read leaves the struct as it was */
  }
}

/* 1 when `text` is a whole number of UTF-8 sequences (each lead byte followed by its continuations). */
static int whole_utf8(const char* text) {
  /* Read as unsigned bytes: where char is signed, bytes from 0x80 up would be negative and pass
     for ASCII in the first comparison below. */
  const unsigned char* c = (const unsigned char*)text;
  while (*c) {
    /* The high bits of the lead byte tell the length: 0xE6 masked with 0xF0 gives 0xE0, so it
       starts 3 bytes. A continuation byte in this place, 0x80 to 0xBF, fits none of the patterns
       and gives 0. */
    const int length = *c < 0x80             ? 1
                       : (*c & 0xE0) == 0xC0 ? 2
                       : (*c & 0xF0) == 0xE0 ? 3
                       : (*c & 0xF8) == 0xF0 ? 4
                                             : 0;
    int i;
    if (length == 0)
      return 0;
    /* A sequence cut short by the end of the text meets the NUL here. The NUL is not a
       continuation byte, so the function returns before c could move past the end. */
    for (i = 1; i < length; ++i)
      if ((c[i] & 0xC0) != 0x80)
        return 0;
    c += length;
  }
  return 1;
}

/* Makes one faulty call after another on a single scene, passing the same few output variables
   each time. Those keep recognisable starting values, and the end of the test checks them together
   with the node count and a skin made before the first refusal, so that one comparison covers all
   the calls in between. */
static void test_refusals(void) {
  static const float ring[12] = {1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0};
  static const uint32_t one_square[1] = {4};
  static const int32_t out_of_range[4] = {0, 1, 2, 4};
  static const int32_t negative[4] = {0, -1, 2, 3};
  /* Either face alone stays within the limit, and only their sum is one corner over it, so the
     sizes have to be added up and not just looked at one by one. */
  static const uint32_t huge_faces[2] = {VS_MAX_CORNERS, 1};
  static const float identity_axes[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  /* 0xC3 announces a two-byte character, and the bracket after it is not a continuation byte, so
     the name is not valid UTF-8. The cast keeps the value acceptable where char is signed. */
  const char bad_utf8[] = {'S', (char)0xC3, '(', 0};
  char path[1024];
  vs_scene scene = VS_NO_SCENE, other = VS_NO_SCENE, freed = VS_NO_SCENE, scratch = VS_NO_SCENE;
  /* The id 12345 is a marker: it has to be unchanged after every refused call that was given this
     node as its output. */
  vs_node tube = VS_NO_NODE, s0 = VS_NO_NODE, other_tube = VS_NO_NODE, node = {12345};
  vs_outcome before = VS_NO_OUTCOME, outcome = VS_NO_OUTCOME, freed_outcome = VS_NO_OUTCOME;
  skin_arrays skin_before, skin_after;
  size_t count_before = 0, count_after = 0;
  const char* text = NULL;
  CHECK_OK(make_tube(&scene, 3, 4, 0.1f));
  /* A second scene with the same names and shapes, so a node of one differs from its twin in the
     other by its handle alone. */
  CHECK_OK(make_tube(&other, 3, 4, 0.1f));
  CHECK_OK(vs_scene_find_node(scene, "Tube", &tube));
  CHECK_OK(vs_scene_find_node(scene, "S0", &s0));
  CHECK_OK(vs_scene_find_node(other, "Tube", &other_tube));
  /* A scene and an outcome are made and freed at once, to have handles that were in use and no
     longer are. */
  CHECK_OK(vs_scene_new(&freed));
  CHECK_OK(vs_scene_free(freed));
  CHECK_OK(vs_skin(scene, 0, &freed_outcome));
  CHECK_OK(vs_outcome_free(freed_outcome));
  /* The skin to compare with at the end, made before any refusal. */
  CHECK_OK(vs_skin(scene, 0, &before));
  CHECK_OK(skin_arrays_of(before, &skin_before));
  CHECK_OK(vs_scene_node_count(scene, &count_before));

  /* Null pointers. */
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_new(NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_skin(scene, 0, NULL));
  /* The three calls here each lack one array that is needed: the vertices, then the sizes of a
     declared face, then the corners for sizes that are given. The same unused name "N" serves
     throughout, since none of these nodes may come to exist. */
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT,
                vs_scene_add_polyhedron(scene, tube, "N", NULL, 4, NULL, 0, NULL, NULL, NULL, &node));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT,
                vs_scene_add_polyhedron(scene, tube, "N", ring, 4, NULL, 1, NULL, NULL, NULL, &node));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT,
                vs_scene_add_polyhedron(scene, tube, "N", ring, 4, one_square, 1, NULL, NULL, NULL, &node));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_read_file(NULL, &scratch));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_read_text(NULL, 3, VS_FORMAT_SCENE_FILE, NULL, &scratch));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_write_file(scene, NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_find_node(scene, NULL, &node));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_find_node(scene, "S0", NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_read_text(NULL, 1, VS_FORMAT_SCENE_FILE, NULL, &scratch));
  {
    static const uint32_t one_corner[1] = {1};
    CHECK_REFUSED(VS_ERR_NULL_ARGUMENT,
                  vs_scene_add_polyhedron(scene, tube, "N", ring, 4, one_corner, 1, NULL, NULL, NULL, &node));
  }
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_selection(scene, NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_node_count(scene, NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_node_at(scene, 0, NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_node_axes(scene, tube, NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_outcome_message(before, NULL));
  /* The pointer output is required although the count is given. */
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_outcome_vertices(before, NULL, &count_after));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_outcome_face_sizes(before, NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_outcome_host_fault(before, 0, NULL));
  CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_outcome_write_obj(before, NULL));

  /* Values out of range. */
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_add_polyhedron(scene, tube, "N", ring, 4, one_square, 1,
                                                                 out_of_range, NULL, NULL, &node));
  /* The message names the vertex at fault, 4, which is one past the last of the ring's 0 to 3. */
  CHECK(strstr(vs_last_error(), "vertex 4") != NULL);
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_add_polyhedron(scene, tube, "N", ring, 4, one_square, 1,
                                                                 negative, NULL, NULL, &node));
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT,
                vs_scene_add_group(scene, VS_NO_NODE, "S0", NULL, &node)); /* name in use */
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_add_group(scene, VS_NO_NODE, bad_utf8, NULL, &node));
  /* S0 is a polyhedron, and nodes can be added only under a group or at the root. */
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_add_group(scene, s0, "N", NULL, &node)); /* no group */
  { /* nor is a polyhedron that is the scene's first node */
    vs_scene first_polyhedron = VS_NO_SCENE;
    vs_node first = VS_NO_NODE;
    CHECK_OK(vs_scene_new(&first_polyhedron));
    CHECK_OK(vs_scene_add_polyhedron(first_polyhedron, VS_NO_NODE, "P", ring, 4, NULL, 0, NULL, NULL, NULL,
                                     &first));
    CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_add_group(first_polyhedron, first, "N", NULL, &node));
    CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_add_other(first_polyhedron, first, "N", 205, &node));
    CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_node_at(first_polyhedron, 1, &node));
    CHECK_TEXT("index 1 is past the last node: the scene has 1 node", vs_last_error());
    CHECK_OK(vs_scene_free(first_polyhedron));
  }
  /* The group type is kept for vs_scene_add_group, so a node of another kind cannot be passed off
     as a group through its number. */
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_add_other(scene, VS_NO_NODE, "N", VS_TYPE_GROUP, &node));
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_skin(scene, 2, &outcome));
  CHECK_TEXT("flags 2 holds bits other than VS_APPLY_AXES_ROTATION", vs_last_error());
  /* 7 is neither of the two formats. The text is a valid JSON object, so the format has to be what
     is refused. */
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_read_text("{}", 2, 7, NULL, &scratch));
  /* Indices start at 0, so the node count is the first one past the end. */
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_node_at(scene, count_before, &node));
  CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node(scene, "Nobody", &node));
  CHECK_REFUSED(VS_ERR_NOT_FOUND, vs_scene_find_node(scene, "", &node));
  /* Tube is a live node of this scene but a group, so the handle is good and the kind is wrong,
     which is a different status from a bad handle. */
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT,
                vs_node_polyhedron(scene, tube, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL));
  CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_outcome_host_fault(before, 0, &text));
  CHECK_TEXT("index 0 names no host fault: the outcome has none", vs_last_error());

  /* Counts over the limits, refused before the arrays are read. */
  CHECK_REFUSED(VS_ERR_LIMIT, vs_scene_add_polyhedron(scene, tube, "N", ring, (size_t)VS_MAX_VERTICES + 1,
                                                      NULL, 0, NULL, NULL, NULL, &node));
  /* The corner array passed along has 4 entries against a claimed total of more than the limit, so
     the sum of the sizes has to be refused before a corner is read. */
  CHECK_REFUSED(VS_ERR_LIMIT, vs_scene_add_polyhedron(scene, tube, "N", ring, 4, huge_faces, 2, negative,
                                                      NULL, NULL, &node));
  { /* Each limit at its exact value is not what refuses: the next check is (a null array here). */
    /* These two sizes add up to exactly the limit, so the call gets past that check and is stopped
       by the null corners. */
    static const uint32_t exact_faces[2] = {VS_MAX_CORNERS - 1, 1};
    size_t nodes_now = 0;
    CHECK_REFUSED(VS_ERR_NULL_ARGUMENT,
                  vs_scene_add_polyhedron(scene, tube, "N", NULL, (size_t)VS_MAX_VERTICES, NULL, 0, NULL,
                                          NULL, NULL, &node));
    CHECK_REFUSED(VS_ERR_NULL_ARGUMENT,
                  vs_scene_add_polyhedron(scene, tube, "N", ring, 4, NULL, (size_t)VS_MAX_CORNERS, NULL, NULL,
                                          NULL, &node));
    CHECK_REFUSED(VS_ERR_LIMIT, vs_scene_add_polyhedron(scene, tube, "N", ring, 4, NULL,
                                                        (size_t)VS_MAX_CORNERS + 1, NULL, NULL, NULL, &node));
    CHECK_REFUSED(VS_ERR_NULL_ARGUMENT, vs_scene_add_polyhedron(scene, tube, "N", ring, 4, exact_faces, 2,
                                                                NULL, NULL, NULL, &node));
    CHECK_OK(vs_scene_node_count(scene, &nodes_now));
    /* Asks for exactly the nodes there is still room for. The count passes, and the missing vertex
       counts are what is refused; one node more, below, is refused for the count. */
    CHECK_REFUSED(VS_ERR_NULL_ARGUMENT,
                  vs_scene_add_polyhedra(scene, tube, (size_t)VS_MAX_NODES - nodes_now, NULL, NULL, NULL,
                                         NULL, NULL, NULL, NULL, NULL, NULL));
    CHECK_REFUSED(VS_ERR_LIMIT, vs_scene_add_polyhedra(scene, tube, (size_t)VS_MAX_NODES - nodes_now + 1,
                                                       NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL));
  }
  {
    /* Room for one byte more than a name may have, and for the NUL. */
    char* long_name = (char*)malloc(VS_MAX_NAME_BYTES + 2);
    CHECK(long_name != NULL);
    if (long_name != NULL) {
      memset(long_name, 'n', VS_MAX_NAME_BYTES + 1);
      long_name[VS_MAX_NAME_BYTES + 1] = '\0';
      CHECK_REFUSED(VS_ERR_LIMIT, vs_scene_add_group(scene, VS_NO_NODE, long_name, NULL, &node));
      free(long_name);
    }
  }
  { /* A message longer than the library keeps is cut where a character ends, whatever the alignment. */
    /* The characters are three bytes long. Starting them after 0, 1 or 2 bytes makes a cut at a
       fixed length fall at a different place within a character each time, so one of the three
       would split one if the library cut by bytes alone. */
    static const char* const starts[] = {"", "a", "ab"};
    size_t start, i;
    for (start = 0; start < 3; ++start) {
      /* The longest name takes 2 + 3 * 1300 bytes and its NUL, 3903 of the 3904 bytes here, so
         strcpy and strcat stay inside the array. */
      char name[1 + 2 + 3 * 1300 + 1];
      vs_scene named = VS_NO_SCENE;
      strcpy(name, starts[start]);
      for (i = 0; i < 1300; ++i)
        strcat(name, "\xE6\x96\xAD"); /* a Japanese character of three bytes */
      CHECK_OK(vs_scene_new(&named));
      CHECK_OK(vs_scene_add_group(named, VS_NO_NODE, name, NULL, NULL));
      /* Adding the same name again is the means of getting a message that quotes it in full. */
      CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_add_group(named, VS_NO_NODE, name, NULL, NULL));
      /* Shorter than the name it quotes, so it was cut; more than 1000 bytes, so a good part was
         kept. */
      CHECK(strlen(vs_last_error()) > 1000 && strlen(vs_last_error()) < strlen(name));
      CHECK(whole_utf8(vs_last_error()));
      CHECK(strncmp(vs_last_error(), "the name \"", 10) == 0);
      CHECK_OK(vs_scene_free(named));
    }
  }

  /* Handles of another scene, freed ones, and those of another kind. */
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_add_group(scene, other_tube, "N", identity_axes, &node));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_select(scene, other_tube));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_node_info(scene, other_tube, NULL, NULL, NULL));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_node_info(scene, VS_NO_NODE, NULL, NULL, NULL));
  { /* a node of another scene whose handle was given out between two of this scene's */
    vs_scene first = VS_NO_SCENE, second = VS_NO_SCENE;
    vs_node before_it = VS_NO_NODE, between = VS_NO_NODE, after_it = VS_NO_NODE;
    CHECK_OK(vs_scene_new(&first));
    CHECK_OK(vs_scene_new(&second));
    CHECK_OK(vs_scene_add_group(first, VS_NO_NODE, "Before", NULL, &before_it));
    CHECK_OK(vs_scene_add_group(second, VS_NO_NODE, "Between", NULL, &between));
    CHECK_OK(vs_scene_add_group(first, VS_NO_NODE, "After", NULL, &after_it));
    /* Handles rise in the order they are given out, across scenes. The foreign node thus lies
       inside the range of the first scene's handles, and comparing with that scene's lowest and
       highest would wrongly let it in. */
    CHECK(before_it.id < between.id && between.id < after_it.id);
    CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_node_info(first, between, NULL, NULL, NULL));
    CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_select(first, between));
    CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_add_group(first, between, "N", NULL, &node));
    /* The node after the gap still has to be found, so the foreign handle in between does not
       upset the lookup. */
    CHECK_OK(vs_node_info(first, after_it, NULL, NULL, NULL));
    CHECK_OK(vs_scene_free(second));
    CHECK_OK(vs_scene_free(first));
  }
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_add_group(freed, VS_NO_NODE, "N", NULL, &node));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_skin(freed, 0, &outcome));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_scene_free(freed));
  CHECK(strstr(vs_last_error(), " is not a scene in use: it was freed or never made") != NULL);
  /* The compiler refuses a handle of another kind (a test tries); its number forced into another kind, as
   * a caller through ctypes may pass it, is refused when called. */
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_skin((vs_scene){before.id}, 0, &outcome)); /* an outcome is no scene */
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_skin((vs_scene){tube.id}, 0, &outcome));   /* nor is a node */
  /* Scenes, nodes and outcomes have to take their numbers in such a way that one kind's number is
     not in use for another. Otherwise one of these forced handles would reach some live object. */
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_outcome_free((vs_outcome){scene.id}));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_node_name(scene, (vs_node){scene.id}, &text, NULL));
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_outcome_free(freed_outcome));
  CHECK(strstr(vs_last_error(), " is not an outcome in use: it was freed or never made") != NULL);
  CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_outcome_result(freed_outcome, NULL, NULL));
  {
    float axes[12];
    CHECK_REFUSED(VS_ERR_BAD_HANDLE, vs_node_axes((vs_scene){0xFFFFFFF0u}, tube, axes)); /* never given out */
  }

  /* Files that cannot be read or written. */
  path_in(path, sizeof path, work_folder, "missing/nothing.json");
  CHECK_REFUSED(VS_ERR_READ, vs_scene_read_file(path, &scratch));
  /* The name given for a text in memory is used for messages, so the next check looks for it
     there. */
  CHECK_REFUSED(VS_ERR_READ,
                vs_scene_read_text("{\"nodes\": [}", 12, VS_FORMAT_SCENE_FILE, "broken.json", &scratch));
  CHECK(strstr(vs_last_error(), "broken.json") != NULL);
  /* A vertex line with two numbers in place of three, 6 bytes long. */
  CHECK_REFUSED(VS_ERR_READ, vs_scene_read_text("v 1 2\n", 6, VS_FORMAT_OBJ_SECTIONS, "short.obj", &scratch));
  CHECK_REFUSED(VS_ERR_WRITE, vs_scene_write_file(scene, path));
  CHECK_REFUSED(VS_ERR_WRITE, vs_outcome_write_obj(before, path));
  {
    /* The scene file records its selection by name, as the JSON texts in this test show, so a
       selected node without a name cannot be written down. That is refused as an invalid argument
       and not as a write error, although the path itself can be written. */
    vs_node unnamed = VS_NO_NODE;
    vs_scene lonely = VS_NO_SCENE;
    CHECK_OK(vs_scene_new(&lonely));
    CHECK_OK(vs_scene_add_group(lonely, VS_NO_NODE, NULL, NULL, &unnamed));
    CHECK_OK(vs_scene_select(lonely, unnamed));
    path_in(path, sizeof path, work_folder, "unnamed.json");
    CHECK_REFUSED(VS_ERR_INVALID_ARGUMENT, vs_scene_write_file(lonely, path));
    CHECK_OK(vs_scene_free(lonely));
  }

  /* Nothing changed: no output was written, the scene holds what it held and skins as before. */
  CHECK(node.id == 12345 && vs_same_scene(scratch, VS_NO_SCENE) && vs_same_outcome(outcome, VS_NO_OUTCOME) &&
        text == NULL);
  /* A node added by mistake would show in the count, and a changed one in the skin compared next. */
  CHECK_OK(vs_scene_node_count(scene, &count_after));
  CHECK(count_after == count_before);
  CHECK_OK(vs_skin(scene, 0, &outcome));
  CHECK_OK(skin_arrays_of(outcome, &skin_after));
  CHECK(same_skin(&skin_before, &skin_after));
  CHECK_OK(vs_outcome_free(outcome));
  CHECK_OK(vs_outcome_free(before));
  CHECK_OK(vs_scene_free(scene));
  CHECK_OK(vs_scene_free(other));
}

/* Runs the tests one after another in one process, so they share the library's state and its list
   of live handles. Returns 0 when every check passed, 1 when some failed and 64 when the arguments
   are wrong. */
int main(int argc, char** argv) {
  size_t scenes = 9, outcomes = 9;
  if (argc != 3) {
    fprintf(stderr, "usage: capi_test WORK_FOLDER EXAMPLES_FOLDER\n");
    return 64;
  }
  /* Set before the first test, because path_in is given these without a check for null. */
  work_folder = argv[1];
  examples_folder = argv[2];
  test_versions();
  /* Kept ahead of the other tests that make scenes, since it expects to find no live handle when
     it starts. */
  test_last_scene_freed();
  test_names_whole();
  test_system_errors();
  test_depth_first_order();
  test_building();
  test_batch();
  test_skin();
  test_skin_sections();
  test_command_errors();
  test_files();
#if !defined(_WIN32)
  test_descriptor_outputs();
#endif
  test_refusals();
  test_threads();
  /* A scene or outcome that any test forgot to free shows up here. The counts start at 9, so the
     zeros have to come from the call. */
  CHECK_OK(vs_live_handles(&scenes, &outcomes));
  CHECK(scenes == 0 && outcomes == 0);
  /* The exit code is 1 whatever the tally, and not the tally itself: POSIX systems keep 8 bits of
     an exit status, so 256 failures would look like success. */
  if (check_failures != 0) {
    fprintf(stderr, "checks failed\n");
    return 1;
  }
  printf("every check passed\n");
  return 0;
}
