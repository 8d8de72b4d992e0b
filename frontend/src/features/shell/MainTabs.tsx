// The strip of main tabs with its sliding indicator and arrow-key navigation.
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { tabForKey, type TabDef } from "./tabs";
import type { MainTab } from "../../stores/navigation";
import { cn } from "../../components/ui/cn";

export function MainTabs({
  tabs,
  active,
  onSelect,
}: {
  tabs: TabDef[];
  active: MainTab;
  onSelect: (tab: MainTab) => void;
}) {
  const refs = useRef(new Map<MainTab, HTMLButtonElement>());
  const [indicator, setIndicator] = useState({ left: 0, width: 0 });

  useLayoutEffect(() => {
    const element = refs.current.get(active);
    if (element) setIndicator({ left: element.offsetLeft, width: element.offsetWidth });
  }, [active, tabs]);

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
            "px-3 text-sm font-medium",
            tab.id === active ? "text-foreground" : "text-muted-foreground hover:text-foreground",
          )}
        >
          {tab.label}
        </button>
      ))}
      <span
        aria-hidden="true"
        className="absolute bottom-0 h-0.5 bg-primary transition-[left,width] duration-200 ease-out"
        style={{ left: indicator.left, width: indicator.width }}
      />
    </div>
  );
}
