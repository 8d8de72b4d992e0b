// The project's package rows in their plainest form: a path and an optional pinned version per
// row, added and removed by hand. The package manager's search, versions and variables come
// with the packages section that replaces it.
import { Plus, Trash2 } from "lucide-react";
import { useFieldArray, type UseFormReturn } from "react-hook-form";
import { Button } from "../../../components/ui/button";
import { Input } from "../../../components/ui/input";
import { Switch } from "../../../components/ui/switch";
import { kRules, type ProjectFormValues } from "./project-form";

export function PackageRowsSection({
  form,
  onTextInput,
}: {
  form: UseFormReturn<ProjectFormValues>;
  onTextInput: () => void;
}) {
  const rows = useFieldArray({ control: form.control, name: "packageIds" });
  const include = form.watch("includeDefaultPackage");
  return (
    <section className="space-y-3">
      <div className="flex items-center justify-between">
        <h2 className="text-base font-semibold">Packages</h2>
        <Button variant="outline" size="sm" onClick={() => rows.append({ value: "", version: "" })}>
          <Plus aria-hidden="true" /> Add package
        </Button>
      </div>
      <label className="flex items-center gap-2 text-sm">
        <Switch
          checked={include}
          aria-label="Include default package"
          onCheckedChange={(on) => form.setValue("includeDefaultPackage", on, { shouldDirty: true })}
        />
        Include default package
      </label>
      {rows.fields.map((field, index) => (
        <div key={field.id} className="flex items-start gap-2">
          <div className="flex-1 space-y-1">
            <Input
              placeholder="creator/package"
              aria-label="Package ID"
              {...form.register(`packageIds.${index}.value`, { ...kRules.packageValue, onChange: onTextInput })}
            />
            {form.formState.errors.packageIds?.[index]?.value?.message && (
              <p className="text-xs text-destructive">{form.formState.errors.packageIds[index]?.value?.message}</p>
            )}
          </div>
          <Input
            className="w-32"
            placeholder="latest"
            aria-label="Package version"
            {...form.register(`packageIds.${index}.version`, { onChange: onTextInput })}
          />
          <Button variant="ghost" size="icon" aria-label="Remove package" onClick={() => rows.remove(index)}>
            <Trash2 />
          </Button>
        </div>
      ))}
    </section>
  );
}
