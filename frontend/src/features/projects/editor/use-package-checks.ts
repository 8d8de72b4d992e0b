// The editor's package discovery (declared variables and hooks of the listed packages) and the
// debounced verification that every listed package can still be installed as written.
import { useEffect, useRef, useState } from "react";
import { commands, type PackageDiscovery, type PackageIssue } from "../../../lib/bindings";
import { reportUiError } from "../../../stores/report";
import { VERIFY_DEBOUNCE_MS } from "./project-form";

export function usePackageChecks(specs: string[], targetId: string | null, refreshKey: number) {
  const [discovery, setDiscovery] = useState<PackageDiscovery | null>(null);
  const [isDiscovering, setDiscovering] = useState(specs.length > 0);
  const [discoveredOnce, setDiscoveredOnce] = useState(specs.length === 0);
  const [issues, setIssues] = useState<PackageIssue[]>([]);
  const key = specs.join("|");
  const latestVerify = useRef(0);

  useEffect(() => {
    const list = key ? key.split("|") : [];
    if (list.length === 0) {
      setDiscovery(null);
      setDiscovering(false);
      setDiscoveredOnce(true);
      return;
    }
    let current = true;
    setDiscovering(true);
    commands
      .zelDiscoverPackages(list, targetId)
      .then((found) => current && setDiscovery(found))
      .catch((error) => {
        if (!current) return;
        setDiscovery(null);
        reportUiError("Failed to discover package configuration", error);
      })
      .finally(() => {
        if (!current) return;
        setDiscovering(false);
        setDiscoveredOnce(true);
      });
    return () => {
      current = false;
    };
  }, [key, targetId, refreshKey]);

  useEffect(() => {
    const list = key ? key.split("|") : [];
    const ticket = ++latestVerify.current;
    if (list.length === 0) {
      setIssues([]);
      return;
    }
    const timer = setTimeout(() => {
      commands
        .verifyProjectPackages(list, targetId)
        .then((report) => {
          if (ticket === latestVerify.current) setIssues(report.issues);
        })
        .catch((error) => {
          if (ticket === latestVerify.current)
            reportUiError("Failed to verify project packages", error, { toast: false });
        });
    }, VERIFY_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [key, targetId, refreshKey]);

  return { discovery, isDiscovering, discoveredOnce, issues };
}
