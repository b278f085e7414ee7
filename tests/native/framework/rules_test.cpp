/*
 * Checks the pure rule functions: plugin permission grants, the opener URL scope, navigation
 * verdicts, POSIX path arithmetic and the embedded page file table. Each test builds its inputs in
 * memory and compares results directly, with no window or file system involved.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "framework/navigation_rules.hpp"
#include "framework/page_files.hpp"
#include "framework/path_rules.hpp"
#include "framework/permissions.hpp"

namespace wh {
namespace {
// A grant for the window named main that allows three operations and opener URLs matching four
// wildcard patterns.
Grant test_grant() {
  Grant g;
  g.window = "main";
  g.operations = {"window|close", "fs|watch", "opener|open_url"};
  g.opener_url_patterns = {"mailto:*", "tel:*", "http://*", "https://*"};
  return g;
}
}  // namespace

TEST(Permissions, GrantIsCheckedByWindowPageAndOperation) {
  const auto grant = test_grant();
  EXPECT_TRUE(check_plugin_request(grant, "main", true, "window|close"));
  // A refusal names the operation with a plugin: prefix.
  EXPECT_EQ(check_plugin_request(grant, "main", true, "window|set_title").error(),
            "plugin:window|set_title not allowed");
  // A different window, or false as the third argument, is refused even for a granted operation.
  EXPECT_FALSE(check_plugin_request(grant, "other", true, "window|close"));
  EXPECT_FALSE(check_plugin_request(grant, "main", false, "window|close"));
  EXPECT_TRUE(validate_grant(grant));
  auto bad = grant;
  // validate_grant rejects an operation name it does not know, and names it in the error.
  bad.operations.push_back("window|explode");
  EXPECT_EQ(validate_grant(bad).error(), "unknown permission window|explode");
}

TEST(Permissions, OpenerScope) {
  const auto grant = test_grant();
  for (const char* url : {"https://a.b/c", "http://x", "mailto:me@x", "tel:+1"})
    EXPECT_TRUE(opener_url_allowed(grant, url)) << url;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "https:/x", "ftp://x", ""})
    EXPECT_FALSE(opener_url_allowed(grant, url)) << url;
}

TEST(Navigation, OnlyThePageOriginLoads) {
  struct Case {
    NavigationRequest request;
    NavigationVerdict verdict;
  };
  const auto origin = "wrenhaven://localhost";
  // Only the page's own origin loads in place, and localhost.evil shows a prefix match is not
  // enough. An external URL opens externally only from a link click with mouse_button 1, plain or
  // with ctrl, never with shift and alt, button 2, a file: URI, or the own origin in a new window.
  const Case cases[] = {
      {{.uri = "wrenhaven://localhost/", .page_origin = origin}, NavigationVerdict::Allow},
      {{.uri = "wrenhaven://localhost/index.html#x", .page_origin = origin},
       NavigationVerdict::Allow},
      // Leaving for a blank document would leave the window empty, with the bridge still there.
      {{.uri = "about:blank", .page_origin = origin}, NavigationVerdict::Refuse},
      {{.uri = "about:srcdoc", .page_origin = origin}, NavigationVerdict::Refuse},
      {{.uri = "wrenhaven://localhost.evil/", .page_origin = origin}, NavigationVerdict::Refuse},
      {{.uri = "https://x.test/", .page_origin = origin}, NavigationVerdict::Refuse},
      {{.uri = "https://x.test/",
        .page_origin = origin,
        .new_window = true,
        .link_click = true,
        .mouse_button = 1},
       NavigationVerdict::OpenExternally},
      {{.uri = "mailto:a@b",
        .page_origin = origin,
        .link_click = true,
        .mouse_button = 1,
        .ctrl = true},
       NavigationVerdict::OpenExternally},
      {{.uri = "https://x.test/",
        .page_origin = origin,
        .link_click = true,
        .mouse_button = 1,
        .shift = true,
        .alt = true},
       NavigationVerdict::Refuse},
      {{.uri = "https://x.test/",
        .page_origin = origin,
        .new_window = true,
        .link_click = true,
        .mouse_button = 2},
       NavigationVerdict::Refuse},
      {{.uri = "file:///etc/passwd",
        .page_origin = origin,
        .new_window = true,
        .link_click = true,
        .mouse_button = 1},
       NavigationVerdict::Refuse},
      {{.uri = "wrenhaven://localhost/", .page_origin = origin, .new_window = true},
       NavigationVerdict::Refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(decide_navigation(c.request), c.verdict) << c.request.uri;
}

TEST(PathRules, PosixArithmetic) {
  // An absolute later segment restarts the join, and .. drops the part before it: /a, b, ../c
  // gives /a/c.
  EXPECT_EQ(path_join({"/a", "b", "../c"}), "/a/c");
  EXPECT_EQ(path_join({"a", "/b"}), "/b");
  EXPECT_EQ(path_normalize("a/./b//c/.."), "a/b");
  // A .. at the root stays at the root, but a leading .. in a relative path is kept; the empty
  // path normalizes to a single dot.
  EXPECT_EQ(path_normalize("/../x"), "/x");
  EXPECT_EQ(path_normalize("../x"), "../x");
  EXPECT_EQ(path_normalize(""), ".");
  EXPECT_EQ(path_dirname("/a/b.txt"), std::string("/a"));
  // The root has no dirname and a name without a dot has no extname; both come back empty.
  EXPECT_FALSE(path_dirname("/"));
  // The second argument is an extension stripped from the basename, and a backslash is an ordinary
  // character, not a separator.
  EXPECT_EQ(path_basename("/a/b.txt", "txt"), std::string("b"));
  EXPECT_EQ(path_basename("/a/b\\c", ""), std::string("b\\c"));
  EXPECT_EQ(path_extname("/a/b.tar.gz"), std::string("gz"));
  EXPECT_FALSE(path_extname("/a/b"));
  EXPECT_TRUE(path_is_absolute("/x"));
  EXPECT_FALSE(path_is_absolute("x"));
  EXPECT_EQ(path_resolve({"x", "y"}, "/home/u"), "/home/u/x/y");
}

TEST(PageFiles, LookupAndDecompression) {
  std::string blob(64, '\0');
  size_t size = blob.size();
  // Compresses the two bytes hi into the 64-byte buffer; size becomes the compressed length.
  ASSERT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, 2,
                                    reinterpret_cast<const uint8_t*>("hi"), &size,
                                    reinterpret_cast<uint8_t*>(blob.data())));
  // The second record points at the same bytes cut one short, so decompressing it fails and get
  // returns nothing for it.
  const PageFileRecord records[] = {
      {"/a.txt", "text/plain", 0, size, 2},
      {"/broken.txt", "text/plain", 0, size - 1, 2},
  };
  PageFileTable table(records, reinterpret_cast<const unsigned char*>(blob.data()));
  auto file = table.get("/a.txt");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->bytes, "hi");
  // Lookup is case-sensitive.
  EXPECT_FALSE(table.get("/A.txt"));
  EXPECT_FALSE(table.get("/broken.txt"));
  EXPECT_FALSE(table.get("/missing"));
}

}  // namespace wh
