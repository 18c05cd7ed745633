// A keyed collection over a prototype-free object, so that no key (not even
// "__proto__" or "constructor") can reach the object's own machinery.
function set() {
    this.items = Object.create(null);
}

// add(key, value), or add(object): each own property of the object.
set.prototype.add = function (key, value) {
    if (key !== null && typeof key === "object") {
        for (var k in key) {
            if (Object.prototype.hasOwnProperty.call(key, k))
                this.items[k] = key[k];
        }
    } else {
        this.items[key] = value;
    }
};

set.prototype.get = function (key) {
    return this.has(key) ? this.items[key] : undefined;
};

// remove(key, ...), where each argument may also be an array of keys.
set.prototype.remove = function () {
    for (var i = 0; i < arguments.length; i++) {
        var arg = arguments[i];
        if (Array.isArray(arg)) {
            for (var j = 0; j < arg.length; j++)
                delete this.items[arg[j]];
        } else {
            delete this.items[arg];
        }
    }
};

set.prototype.has = function (key) {
    return Object.prototype.hasOwnProperty.call(this.items, key);
};

set.prototype.isEmpty = function () {
    return Object.keys(this.items).length === 0;
};

set.prototype.keys = function () {
    return Object.keys(this.items);
};

set.prototype.clear = function () {
    this.items = Object.create(null);
};
