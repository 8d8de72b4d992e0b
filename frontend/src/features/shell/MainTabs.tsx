// The strip of main tabs with its sliding indicator and arrow-key navigation.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { afterNextPaint } from "../../lib/after-paint";
import { tabForKey, type TabDef } from "./tabs";
import type { MainTab } from "../../stores/navigation";
import { cn } from "../../components/ui/cn";

export function MainTabs({
  tabs,
  active,
  onSelect,
  attention = [],
}: {
  tabs: TabDef[];
  active: MainTab;
  onSelect: (tab: MainTab) => void;
  /** Tabs holding something the user has not seen yet, marked with a dot. */
  attention?: MainTab[];
}) {
  const refs = useRef(new Map<MainTab, HTMLButtonElement>());
  // Until the strip has been painted once, the indicator sits inside the active tab: measuring
  // the tabs before the first paint would force a layout of the whole window and a second
  // render ahead of it. From then on the sliding indicator follows the measured box.
  const [indicator, setIndicator] = useState<{ left: number; width: number } | null>(null);
  const [painted, setPainted] = useState(false);
  useEffect(() => afterNextPaint(() => setPainted(true)), []);

  useLayoutEffect(() => {
    if (!painted) return;
    const element = refs.current.get(active);
    if (element) setIndicator({ left: element.offsetLeft, width: element.offsetWidth });
  }, [painted, active, tabs]);

  const onKeyDown = (event: KeyboardEvent) => {
    const next = tabForKey(tabs, active, event.key);
    if (!next) return;
    event.preventDefault();
    onSelect(next);
    refs.current.get(next)?.focus();
  };

  return (
    <div role="tablist" aria-label="Main navigation" className="relative flex h-9 shrink-0 items-stretch border-b px-2">
      {tabs.map((tab) => (
        <button
          key={tab.id}
          ref={(el) => {
            if (el) refs.current.set(tab.id, el);
            else refs.current.delete(tab.id);
          }}
          type="button"
          role="tab"
          id={`${tab.id}-tab`}
          aria-selected={tab.id === active}
          aria-controls={`${tab.id}-panel`}
          tabIndex={tab.id === active ? 0 : -1}
          onClick={() => onSelect(tab.id)}
          onKeyDown={onKeyDown}
          className={cn(
            "relative px-3 text-sm font-medium",
            tab.id === active ? "text-foreground" : "text-muted-foreground hover:text-foreground",
          )}
        >
          {tab.label}
          {attention.includes(tab.id) && (
            // Kept out of the tab's name, which flows and screen readers find it by.
            <span
              aria-hidden="true"
              className="ml-1.5 inline-block size-1.5 rounded-full bg-destructive align-middle"
              data-testid="tab-attention"
              data-live=""
            />
          )}
          {!indicator && tab.id === active && (
            <span aria-hidden="true" className="absolute inset-x-0 bottom-0 h-0.5 bg-primary" />
          )}
        </button>
      ))}
      {indicator && (
        <span
          aria-hidden="true"
          className="absolute bottom-0 h-0.5 bg-primary transition-[left,width] duration-200 ease-out"
          style={{ left: indicator.left, width: indicator.width }}
        />
      )}
    </div>
  );
}
