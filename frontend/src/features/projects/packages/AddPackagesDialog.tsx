// "Add Packages": every package the project may use (dev links, the scope's library and, in an
// organization, its creator packages) as check rows with a filter; confirming makes the
// selection the project's package list.
import { useEffect, useMemo, useState } from "react";
import { Button } from "../../../components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../../../components/ui/dialog";
import { Input } from "../../../components/ui/input";
import { Spinner } from "../../../components/ui/spinner";
import { useAuthStore } from "../../../stores/auth";
import { useCreatorStore } from "../../../stores/creator";
import { useScopeStore } from "../../../stores/scope";
import { kDefaultPackagePath, type PackageRow } from "./package-rules";

type Item = { path: string; name: string; badge?: "Dev Override" | "Local" };

/** The rows after confirming: unselected rows go (from the end), new paths follow as latest. */
export function applySelection(rows: PackageRow[], selected: string[]): PackageRow[] {
  const keep = new Set(selected);
  const next = [...rows];
  for (let i = next.length - 1; i >= 0; i--) if (!keep.has(next[i].value)) next.splice(i, 1);
  for (const path of selected) if (!next.some((row) => row.value === path)) next.push({ value: path, version: "" });
  return next;
}

export function AddPackagesDialog({
  open,
  onOpenChange,
  rows,
  onConfirm,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  rows: PackageRow[];
  onConfirm: (rows: PackageRow[]) => void;
}) {
  const scope = useScopeStore((s) => s.scope);
  const personalLibrary = useAuthStore((s) => s.library);
  const personalLoading = useAuthStore((s) => s.isLoadingLibrary);
  const orgLibraries = useScopeStore((s) => s.libraryByOrg);
  const orgPackages = useCreatorStore((s) => s.packagesByOrg);
  const devLinks = useCreatorStore((s) => s.allDevPackages);
  const [selected, setSelected] = useState<string[]>([]);
  const [filter, setFilter] = useState("");

  useEffect(() => {
    if (!open) return;
    setSelected(rows.map((row) => row.value));
    setFilter("");
    void useCreatorStore.getState().fetchAllDevPackages();
    if (scope.kind === "personal") {
      if (!useAuthStore.getState().isLoadingLibrary) void useAuthStore.getState().fetchLibrary();
    } else {
      void useScopeStore.getState().fetchLibrary(scope.slug, true);
      void useCreatorStore.getState().fetchOrgPackages(scope.slug);
    }
  }, [open]); // eslint-disable-line react-hooks/exhaustive-deps

  const orgLibrary = scope.kind === "organization" ? orgLibraries[scope.slug] : undefined;
  const orgCreator = scope.kind === "organization" ? orgPackages[scope.slug] : undefined;
  const items = useMemo(() => {
    const libraryPaths = new Set(
      scope.kind === "personal"
        ? personalLibrary.map((i) => i.path)
        : [...(orgLibrary ?? []).map((i) => i.path), ...(orgCreator ?? []).map((p) => p.path)],
    );
    const all: Item[] = devLinks.map((link) => ({
      path: link.name,
      name: link.name,
      badge: libraryPaths.has(link.name) ? "Dev Override" : "Local",
    }));
    if (scope.kind === "personal") {
      all.push(...personalLibrary.map((i) => ({ path: i.path, name: i.packageTitle })));
    } else {
      all.push(...(orgCreator ?? []).map((p) => ({ path: p.path, name: p.title })));
      all.push(...(orgLibrary ?? []).map((i) => ({ path: i.path, name: i.packageTitle })));
    }
    const seen = new Set<string>();
    return all.filter((item) => {
      if (item.path === kDefaultPackagePath || seen.has(item.path)) return false;
      seen.add(item.path);
      return true;
    });
  }, [scope, personalLibrary, orgLibrary, orgCreator, devLinks]);

  const needle = filter.toLowerCase();
  const shown = items.filter(
    (item) => item.name.toLowerCase().includes(needle) || item.path.toLowerCase().includes(needle),
  );
  const loading =
    devLinks.length === 0 &&
    (scope.kind === "personal" ? personalLoading : orgLibrary === undefined && orgCreator === undefined);

  const toggle = (path: string) =>
    setSelected((s) => (s.includes(path) ? s.filter((p) => p !== path) : [...s, path]));

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-md">
        <DialogHeader>
          <DialogTitle>Add Packages</DialogTitle>
        </DialogHeader>
        <Input placeholder="Filter packages..." value={filter} onChange={(e) => setFilter(e.target.value)} />
        <div className="max-h-72 min-h-24 overflow-y-auto rounded-md border">
          {loading ? (
            <Spinner label="Loading packages..." className="p-3 text-sm text-muted-foreground" />
          ) : shown.length === 0 ? (
            <p className="p-3 text-sm text-muted-foreground">
              {items.length > 0 ? "No packages match your filter" : "No packages available"}
            </p>
          ) : (
            shown.map((item) => (
              <label key={item.path} className="flex cursor-pointer items-center gap-2 px-3 py-2 text-sm hover:bg-accent">
                <input
                  type="checkbox"
                  checked={selected.includes(item.path)}
                  onChange={() => toggle(item.path)}
                  aria-label={item.name}
                />
                <span className="min-w-0 flex-1 truncate">{item.name}</span>
                {item.badge && (
                  <span className="rounded bg-amber-500/20 px-1.5 py-0.5 text-[11px] text-amber-400">{item.badge}</span>
                )}
              </label>
            ))
          )}
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button
            onClick={() => {
              onConfirm(applySelection(rows, selected));
              onOpenChange(false);
            }}
          >
            Add Selected ({selected.length})
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
