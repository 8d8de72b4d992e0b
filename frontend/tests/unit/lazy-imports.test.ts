// A test file waits for the lazy imports its views started before its environment goes: the
// page's code hands each to the tracker as it starts.
import { expect, test } from "vitest";
import { loadedPopupParts, loadPopupParts } from "../../src/components/ui/popup-code";
import { settleLazyImports } from "./lazy-imports";

test("a lazy import the page's code started has landed once they are settled", async () => {
  expect(loadedPopupParts()).toBeUndefined();
  void loadPopupParts();
  await settleLazyImports();
  expect(loadedPopupParts()).toBeDefined();
});
